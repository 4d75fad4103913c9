#include "display/PaletteFiles.h"

#include "display/FilePrompt.h"
#include "files/Path.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/Services.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <strings.h>
#include <sys/stat.h>

namespace {

// A palette file read as text the way the C run-time library's text mode reads it: CR LF becomes LF
// and Ctrl-Z ends the file (both common in palettes made on DOS). Lines come in pieces of at most
// 132 characters, so a line of up to 131 characters arrives whole with its line end and a longer one
// as further lines.
class CTextFile {
public:
    static constexpr size_t kMaxPiece = 132;

    ~CTextFile() { Close(); }

    // Empty, or why the file cannot be read. Only a regular file is read, and never waited on.
    std::string Open(const std::string& path) {
        errno = 0;
        std::string reason;
        m_fp = OpenRegularFile(path, &reason);
        if (!m_fp)
            return !reason.empty() ? reason : std::strerror(errno ? errno : ENOENT);
        return {};
    }
    void Close() { m_fp.reset(); }
    void Rewind() {
        std::rewind(m_fp.get());
        m_bEnd = false;
    }
    // FALSE at the end of the file, like fgets returning NULL.
    bool ReadPiece(std::string& piece) {
        piece.clear();
        while (piece.size() < kMaxPiece) {
            int c = Get();
            if (c == EOF)
                break;
            piece += static_cast<char>(c);
            if (c == '\n')
                break;
        }
        return !piece.empty();
    }

private:
    int Get() {
        if (m_bEnd)
            return EOF;
        int c = std::getc(m_fp.get());
        if (c == EOF || c == 0x1A) {
            m_bEnd = true;
            return EOF;
        }
        if (c == '\r') {
            int next = std::getc(m_fp.get());
            if (next == '\n')
                return '\n';
            if (next != EOF)
                std::ungetc(next, m_fp.get());
        }
        return c;
    }

    CStdioFile m_fp;
    bool m_bEnd = false;
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The few formatted-scanning directives the palette formats use, over a text that ends at its first
// zero byte as a C string would.
class CScanner {
public:
    explicit CScanner(const std::string& text) : m_p(text.c_str()) {}

    // A blank in the format: any amount of white space, none included.
    void Blank() {
        while (IsSpace(*m_p))
            ++m_p;
    }
    // An ordinary character of the format: must come next, white space not skipped.
    bool Char(char c) {
        if (*m_p != c)
            return false;
        ++m_p;
        return true;
    }
    bool Text(const char* s) {
        for (; *s; ++s)
            if (!Char(*s))
                return false;
        return true;
    }
    // %s: skips white space, then one or more other characters.
    bool Word(std::string* out) {
        Blank();
        const char* start = m_p;
        while (*m_p && !IsSpace(*m_p))
            ++m_p;
        if (m_p == start)
            return false;
        if (out)
            out->assign(start, m_p);
        return true;
    }
    // %d: skips white space, an optional sign, one or more digits; wraps like a 32-bit register.
    bool Int(int& value) {
        Blank();
        const char* p = m_p;
        bool neg = false;
        if (*p == '+' || *p == '-')
            neg = *p++ == '-';
        if (*p < '0' || *p > '9')
            return false;
        uint32_t n = 0;
        while (*p >= '0' && *p <= '9')
            n = n * 10u + static_cast<uint32_t>(*p++ - '0');
        m_p = p;
        value = static_cast<int32_t>(neg ? 0u - n : n);
        return true;
    }
    bool AtEnd() const { return *m_p == '\0'; }

private:
    const char* m_p;
};

// " %*s  = %s": a word, white space, "=", and the word after it.
bool ScanSfduLine(const std::string& line, std::string& word) {
    CScanner s(line);
    s.Blank();
    if (!s.Word(nullptr))
        return false;
    s.Blank();
    if (!s.Char('='))
        return false;
    return s.Word(&word);
}

// " TABLE_ROWS  = %d"
bool ScanTableRows(const std::string& line, int& rows) {
    CScanner s(line);
    s.Blank();
    if (!s.Text("TABLE_ROWS"))
        return false;
    s.Blank();
    if (!s.Char('='))
        return false;
    return s.Int(rows);
}

// " %d %d %d %d" (bComma FALSE) or " %d, %d, %d, %d": how many numbers were converted.
int ScanRow(const std::string& line, bool bComma, int (&v)[4]) {
    CScanner s(line);
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (bComma && !s.Char(','))
                break;
            s.Blank();
        } else {
            s.Blank();
        }
        if (!s.Int(v[i]))
            break;
        ++count;
    }
    return count;
}

// " %d %d %d": how many numbers were converted.
int ScanColour(const std::string& line, int (&v)[3]) {
    CScanner s(line);
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        s.Blank();
        if (!s.Int(v[i]))
            break;
        ++count;
    }
    return count;
}

void Refuse(unsigned id, const std::string& s1, const std::string& s2 = {}) {
    AfxMessageBox(AfxFormatString2(id, s1, s2), MB_OK | MB_ICONEXCLAMATION);
}

bool OpenPaletteFile(CTextFile& file, const std::string& path) {
    if (std::string reason = file.Open(path); !reason.empty()) {
        Refuse(IDS_CANT_OPEN_ERROR, path, reason);
        return false;
    }
    return true;
}

// The row count must be one the display buffers have, and the one the image has.
bool CheckCount(int n, int nColors, const std::string& path) {
    if (n != 256 && n != 16 && n != 2) {
        Refuse(IDS_UNSUPPORTED_FORMAT, path);
        return false;
    }
    if (n != nColors) {
        Refuse(IDS_PALETTE_MISMATCH, std::to_string(n), std::to_string(nColors));
        return false;
    }
    return true;
}

// Zero-filled entries, so an entry the file does not set stays black.
bool AllocateEntries(std::vector<PaletteEntry>& entries, int n, CTextFile& file, const std::string& path) {
    try {
        entries.assign(static_cast<size_t>(n), PaletteEntry{});
    } catch (const std::bad_alloc&) {
        file.Close();
        Refuse(IDS_NOT_ENOUGH_MEMORY, path);
        return false;
    }
    return true;
}

PaletteEntry EntryOf(int r, int g, int b) {
    return PaletteEntry{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
}

void TrimRight(std::string& s) {
    // As a C string: what follows a zero byte is not part of the text.
    if (size_t nul = s.find('\0'); nul != std::string::npos)
        s.resize(nul);
    while (!s.empty() && IsSpace(s.back()))
        s.pop_back();
}

} // namespace

std::unique_ptr<CPalette> ReadImdispPalette(const std::string& path, int nColors) {
    CTextFile file;
    if (!OpenPaletteFile(file, path))
        return nullptr;

    std::string line, word;
    if (!file.ReadPiece(line) || !ScanSfduLine(line, word) ||
        (word.compare(0, 14, "PDS_SFDU_LABEL") != 0 && word.compare(0, 10, "SFDU_LABEL") != 0)) {
        Refuse(IDS_UNSUPPORTED_FORMAT, path);
        return nullptr;
    }

    int n = 0;
    while (file.ReadPiece(line)) {
        TrimRight(line);
        if (line.size() == 3 && strncasecmp(line.c_str(), "END", 3) == 0)
            break;
        int rows;
        if (ScanTableRows(line, rows))
            n = rows;
    }
    if (!CheckCount(n, nColors, path))
        return nullptr;

    std::vector<PaletteEntry> entries;
    if (!AllocateEntries(entries, n, file, path))
        return nullptr;
    while (file.ReadPiece(line)) {
        int v[4] = {};
        if (ScanRow(line, false, v) == 4 || ScanRow(line, true, v) == 4) {
            // The format sets no rule for indexes outside the table: such rows are passed over.
            if (v[0] >= 0 && v[0] < n)
                entries[static_cast<size_t>(v[0])] = EntryOf(v[1], v[2], v[3]);
            continue;
        }
        int index;
        CScanner s(line);
        if (!s.Int(index)) {
            Refuse(IDS_UNSUPPORTED_FORMAT, path);
            return nullptr;
        }
        if (index >= 0 && index < n)
            entries[static_cast<size_t>(index)] = PaletteEntry{};
    }
    return std::make_unique<CPalette>(std::move(entries));
}

std::unique_ptr<CPalette> ReadFractintPalette(const std::string& path, int nColors) {
    CTextFile file;
    if (!OpenPaletteFile(file, path))
        return nullptr;

    std::string line;
    int n = 0;
    while (file.ReadPiece(line)) {
        int v[3];
        if (ScanColour(line, v) == 3 && n < 256)
            ++n;
    }
    if (!CheckCount(n, nColors, path))
        return nullptr;

    std::vector<PaletteEntry> entries;
    if (!AllocateEntries(entries, n, file, path))
        return nullptr;
    file.Rewind();
    for (int i = 0; i < n; ++i) {
        int v[3];
        if (!file.ReadPiece(line) || ScanColour(line, v) != 3) {
            Refuse(IDS_UNSUPPORTED_FORMAT, path);
            return nullptr;
        }
        entries[static_cast<size_t>(i)] = EntryOf(v[0], v[1], v[2]);
    }
    return std::make_unique<CPalette>(std::move(entries));
}

std::vector<std::pair<std::string, std::string>> SplitFilterPairs(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        size_t bar = filter.find('|', start);
        if (bar == std::string::npos) {
            parts.push_back(filter.substr(start));
            break;
        }
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
        pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

const CPalette* LoadPaletteFromPath(CPaletteStore& store, std::string& path, int nColors) {
    std::error_code ec;
    if (auto full = std::filesystem::absolute(path, ec); !ec)
        path = full.string();
    auto* cache = store.CacheFor(nColors);
    if (cache)
        if (auto it = cache->find(path); it != cache->end())
            return it->second.get();
    // Names made on Linux come in lower case: the Imdisp extension is taken in either case.
    std::unique_ptr<CPalette> palette = strcasecmp(PathExtension(path).c_str(), "PAL") == 0
                                            ? ReadImdispPalette(path, nColors)
                                            : ReadFractintPalette(path, nColors);
    if (!palette || !cache)
        return nullptr;
    const CPalette* result = palette.get();
    (*cache)[path] = std::move(palette);
    return result;
}

const CPalette* LoadPaletteFile(CPaletteStore& store, int nColors) {
    const std::string dir = AfxGetProfileString("Palette", "Directory", "", 260);
    const int filter = AfxGetProfileInt("Palette", "Filter", 0);

    CFileDialogSpec spec;
    spec.bOpen = true;
    spec.nFlags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    spec.strTitle = "Load Palette";
    spec.filters = SplitFilterPairs(kPaletteFilter);
    // First, both kinds at once; the stored index counts the list without it, so that it keeps naming
    // the filter it named, and 0 (none stored) is the joined one.
    spec.filters.insert(spec.filters.begin(), JoinedFilter("All palettes", spec.filters));
    spec.nFilterIndex = filter + 1;
    spec.strDefExt = "MAP";
    if (!dir.empty())
        spec.strInitialDir = dir;
    IUserInterface* ui = AfxServices().pUI;
    if (!ui || !ui->RunFileDialog(spec) || spec.strFileName.empty())
        return nullptr;

    std::string path = spec.strFileName;
    const CPalette* palette = LoadPaletteFromPath(store, path, nColors);
    if (palette) {
        AfxWriteProfileString("Palette", "Directory", PromptDirectoryText(path));
        AfxWriteProfileString("Palette", "Filter", std::to_string(std::max(0, spec.nFilterIndex - 1)));
    }
    return palette;
}
