#include "formats/fits/FitsHeaderCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t kBlock = 2880;
constexpr uint64_t kCard = 80;
// Headers are short; one that runs on this far is left to CFITSIO's own refusal.
constexpr uint64_t kMaxHeaderBytes = uint64_t(64) << 20;
constexpr int kMaxHdus = 10000;

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A card's value without its comment: `= 8 / comment` -> "8", `= 'RICE_1  '` -> "'RICE_1  '".
// CFITSIO also takes an `=` further along the card than column 9, so this does too.
std::string CardValue(const std::string& card) {
    size_t eq = 8;
    while (eq < card.size() && card[eq] == ' ')
        ++eq;
    if (eq >= card.size() || card[eq] != '=')
        return {};
    std::string v = card.substr(eq + 1);
    if (const size_t q = v.find('\''); q != std::string::npos && Trim(v.substr(0, q)).empty()) {
        const size_t end = v.find('\'', q + 1);
        return Trim(end == std::string::npos ? v : v.substr(0, end + 1));
    }
    if (const size_t slash = v.find('/'); slash != std::string::npos)
        v.resize(slash);
    return Trim(v);
}

// A whole number as FITS writes one: digits with an optional sign, nothing else.
std::optional<int64_t> WholeNumber(const std::string& v) {
    if (v.empty())
        return std::nullopt;
    size_t i = (v[0] == '+' || v[0] == '-') ? 1 : 0;
    if (i == v.size() || v.size() - i > 18)
        return std::nullopt;
    for (size_t k = i; k < v.size(); ++k)
        if (v[k] < '0' || v[k] > '9')
            return std::nullopt;
    return std::strtoll(v.c_str(), nullptr, 10);
}

// A FITS number or logical as a card may hold one: 8, -3.5, 1.0E-3, 2.5D+02, T, F.
bool IsNumberOrLogical(const std::string& v) {
    if (v == "T" || v == "F")
        return true;
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        ++i;
    size_t mantissa = digits();
    if (i < v.size() && v[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < v.size() && (v[i] == 'E' || v[i] == 'e' || v[i] == 'D' || v[i] == 'd')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == v.size();
}

// The keywords CFITSIO reads as numbers while it opens a file or an image: its conversion of a value
// that is not one writes past its message buffer (and the process stops), so such a value is refused
// first.
bool CfitsioReadsAsNumber(const std::string& key) {
    static const char* const kExact[] = {"BITPIX", "NAXIS",    "PCOUNT", "GCOUNT", "TFIELDS", "THEAP",
                                         "EXTVER", "EXTLEVEL", "BLANK",  "BSCALE", "BZERO"};
    for (const char* k : kExact)
        if (key == k)
            return true;
    for (const char* prefix : {"NAXIS", "TNULL", "TSCAL", "TZERO", "TBCOL", "Z"})
        if (key.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
            return true;
    return false;
}

// The problem of a card whose value CFITSIO would take for a number, or empty.
std::string CheckNumberCard(const std::string& where, const std::string& key, const std::string& value) {
    if (value.empty() || value[0] == '\'' || !CfitsioReadsAsNumber(key) || IsNumberOrLogical(value))
        return {};
    return where + key + " = " + value.substr(0, 40) + " is not a number; the file cannot be read";
}

class CReader {
public:
    explicit CReader(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
            m_nSize = uint64_t(st.st_size);
    }
    ~CReader() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;
    uint64_t Size() const { return m_nSize; }
    bool Read(uint64_t at, char* out, size_t n) const {
        size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(m_fd, out + done, n - done, off_t(at + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return true;
    }

private:
    int m_fd;
    uint64_t m_nSize = 0;
};

// The problem of a compressed image's cards, or empty.
std::string CheckCompressedCards(const std::string& where, std::map<std::string, std::string>& cards) {
    const auto number = [&](const std::string& key) -> std::optional<int64_t> {
        const auto it = cards.find(key);
        return it == cards.end() ? std::nullopt : WholeNumber(it->second);
    };
    const auto zaxes = number("ZNAXIS");
    if (!zaxes || *zaxes < 1 || *zaxes > 999)
        return where + "ZNAXIS = " + cards["ZNAXIS"] +
               " is not a number of axes; the compressed image cannot be read";
    for (int64_t n = 1; n <= *zaxes; ++n) {
        const std::string axis = "ZNAXIS" + std::to_string(n), tile = "ZTILE" + std::to_string(n);
        if (const auto len = number(axis); !len || *len < 1)
            return where + axis + " = " + cards[axis] +
                   " is not a positive length; the compressed image cannot be read";
        if (cards.count(tile))
            if (const auto t = number(tile); !t || *t < 1)
                return where + tile + " = " + cards[tile] +
                       " is not a positive tile size; the compressed image cannot be read";
    }
    return {};
}

// Where the walk through the headers cannot follow the file (a header it cannot measure), every card
// from there on is looked at instead, up to kMaxHeaderBytes: a ZTILEn, ZNAXISn or ZNAXIS card that
// CFITSIO could meet must hold a positive whole number.
std::string ScanCards(const CReader& file, uint64_t from, const std::string& path) {
    const uint64_t end = std::min(file.Size(), from + kMaxHeaderBytes);
    char block[kBlock];
    for (uint64_t at = from; at < end; at += kBlock) {
        const size_t n = size_t(std::min<uint64_t>(kBlock, end - at));
        if (!file.Read(at, block, n))
            break;
        for (size_t c = 0; c + kCard <= n; c += kCard) {
            const std::string card(block + c, kCard);
            const std::string key = Trim(card.substr(0, 8));
            if (std::string problem = CheckNumberCard(path + ": ", key, CardValue(card)); !problem.empty())
                return problem;
            const bool tile = key.compare(0, 5, "ZTILE") == 0 && key.size() > 5;
            const bool axis = key.compare(0, 6, "ZNAXIS") == 0;
            if (!tile && !axis)
                continue;
            const auto v = WholeNumber(CardValue(card));
            if (!v || *v < 1 || (key == "ZNAXIS" && *v > 999))
                return path + ": " + key + " = " + CardValue(card) +
                       " is not a positive whole number; the compressed image cannot be read";
        }
    }
    return {};
}

} // namespace

std::string CheckFitsHeaders(const std::string& path) {
    const CReader file(path);
    uint64_t pos = 0;
    for (int hdu = 1; hdu <= kMaxHdus && pos < file.Size(); ++hdu) {
        // The header's cards up to END.
        std::map<std::string, std::string> cards;
        bool ended = false;
        uint64_t at = pos;
        char block[kBlock];
        while (!ended && at - pos < kMaxHeaderBytes && file.Read(at, block, kBlock)) {
            for (uint64_t c = 0; c < kBlock; c += kCard) {
                const std::string card(block + c, kCard);
                const std::string key = Trim(card.substr(0, 8));
                if (key == "END") {
                    ended = true;
                    break;
                }
                if (key.empty() || key == "COMMENT" || key == "HISTORY")
                    continue;
                const std::string value = CardValue(card);
                if (std::string problem =
                        CheckNumberCard(path + ", HDU " + std::to_string(hdu) + ": ", key, value);
                    !problem.empty())
                    return problem;
                if (!cards.count(key))
                    cards[key] = value;
            }
            at += kBlock;
        }
        if (!ended)
            return ScanCards(file, pos, path);
        const auto number = [&](const std::string& key) -> std::optional<int64_t> {
            const auto it = cards.find(key);
            return it == cards.end() ? std::nullopt : WholeNumber(it->second);
        };
        if (const auto zimage = cards.find("ZIMAGE"); zimage != cards.end() && zimage->second == "T")
            if (std::string problem =
                    CheckCompressedCards(path + ", HDU " + std::to_string(hdu) + ": ", cards);
                !problem.empty())
                return problem;
        // The data that follows: |BITPIX| / 8 x GCOUNT x (PCOUNT + NAXIS1 x ... x NAXISn).
        const auto bitpix = number("BITPIX");
        const auto naxis = number("NAXIS");
        if (!bitpix || !naxis || *naxis < 0 || *naxis > 999)
            return ScanCards(file, at, path);
        unsigned __int128 values = *naxis > 0 ? 1 : 0;
        for (int64_t n = 1; n <= *naxis; ++n) {
            const auto len = number("NAXIS" + std::to_string(n));
            if (!len || *len < 0)
                return ScanCards(file, at, path);
            values *= uint64_t(*len);
            if (values > (unsigned __int128)(uint64_t(1) << 62))
                return ScanCards(file, at, path);
        }
        const int64_t pcount = number("PCOUNT").value_or(0), gcount = number("GCOUNT").value_or(1);
        if (pcount < 0 || gcount < 0)
            return ScanCards(file, at, path);
        const unsigned __int128 bytes = (unsigned __int128)(uint64_t(std::llabs(*bitpix)) / 8) *
                                        uint64_t(gcount) * (values + uint64_t(pcount));
        if (bytes > (unsigned __int128)(uint64_t(1) << 62))
            return ScanCards(file, at, path);
        pos = at + (uint64_t(bytes) + kBlock - 1) / kBlock * kBlock;
    }
    return {};
}
