// Element_Array data types and the Special_Constants values written in them.
#include "formats/pds4/PDS4Label.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// FindPDS4ElementType hands out pointers into this table, so entries must stay in static storage
// and are compared by exact, case-sensitive name. The one-byte types carry bMSB = false merely as
// a filler.
constexpr CPDS4ElementType kTypes[] = {
    {"UnsignedByte", EPDS4Kind::Unsigned, 1, false, "uint8"},
    {"SignedByte", EPDS4Kind::Signed, 1, false, "int8"},
    {"UnsignedMSB2", EPDS4Kind::Unsigned, 2, true, "uint16"},
    {"UnsignedMSB4", EPDS4Kind::Unsigned, 4, true, "uint32"},
    {"UnsignedMSB8", EPDS4Kind::Unsigned, 8, true, "uint64"},
    {"SignedMSB2", EPDS4Kind::Signed, 2, true, "int16"},
    {"SignedMSB4", EPDS4Kind::Signed, 4, true, "int32"},
    {"SignedMSB8", EPDS4Kind::Signed, 8, true, "int64"},
    {"UnsignedLSB2", EPDS4Kind::Unsigned, 2, false, "uint16"},
    {"UnsignedLSB4", EPDS4Kind::Unsigned, 4, false, "uint32"},
    {"UnsignedLSB8", EPDS4Kind::Unsigned, 8, false, "uint64"},
    {"SignedLSB2", EPDS4Kind::Signed, 2, false, "int16"},
    {"SignedLSB4", EPDS4Kind::Signed, 4, false, "int32"},
    {"SignedLSB8", EPDS4Kind::Signed, 8, false, "int64"},
    {"IEEE754MSBSingle", EPDS4Kind::Real, 4, true, "float32"},
    {"IEEE754MSBDouble", EPDS4Kind::Real, 8, true, "float64"},
    {"IEEE754LSBSingle", EPDS4Kind::Real, 4, false, "float32"},
    {"IEEE754LSBDouble", EPDS4Kind::Real, 8, false, "float64"},
};

// Sets the low 8 * nBytes bits, so 2 bytes give 0xFFFF. Eight bytes need their own case because
// shifting a 64-bit value by 64 is undefined.
uint64_t WidthMask(int nBytes) {
    return nBytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * nBytes)) - 1;
}

// The value of a stored bit pattern of the type.
double ValueOfPattern(uint64_t pattern, const CPDS4ElementType& type) {
    switch (type.kind) {
    case EPDS4Kind::Unsigned:
        // Above 2^53 the double may be rounded; m_nPattern keeps the exact value for comparisons.
        return static_cast<double>(pattern);
    case EPDS4Kind::Signed: {
        // Moves the type's sign bit up to bit 63, then shifts back arithmetically so that it fills
        // the upper bits. For 2 bytes the shift is 48, and 0xFFFB becomes -5.
        const int shift = 64 - 8 * type.nBytes;
        return static_cast<double>(static_cast<int64_t>(pattern << shift) >> shift);
    }
    case EPDS4Kind::Real:
        if (type.nBytes == 4)
            return std::bit_cast<float>(static_cast<uint32_t>(pattern));
        return std::bit_cast<double>(pattern);
    }
    return 0;
}

// A radix form: 0x.., 0o.., 0b.. or 16#..#, 8#..#, 2#..#; answers the radix (0 when the text has none)
// and the digits.
int SplitRadix(std::string_view text, std::string_view& digits) {
    // More than two characters are required, so a bare "0x" is not taken as a radix form and later
    // fails as a decimal number.
    if (text.size() > 2 && text[0] == '0') {
        // Setting bit 0x20 folds ASCII capitals to lower case, so 0X, 0O and 0B work too.
        const char c = static_cast<char>(text[1] | 0x20);
        const int radix = c == 'x' ? 16 : c == 'o' ? 8 : c == 'b' ? 2 : 0;
        if (radix) {
            digits = text.substr(2);
            return radix;
        }
    }
    const size_t hash = text.find('#');
    // The size test keeps the opening '#' from also counting as the closing one: "16#" is no radix
    // form, while "16##" is one with empty digits, which the caller refuses.
    if (hash != std::string_view::npos && text.size() > hash + 1 && text.back() == '#') {
        const std::string_view prefix = text.substr(0, hash);
        // An unknown radix gives -1 rather than 0, so the caller still enters its bit pattern
        // branch and rejects the text there.
        const int radix = prefix == "16" ? 16 : prefix == "8" ? 8 : prefix == "2" ? 2 : -1;
        digits = text.substr(hash + 1, text.size() - hash - 2);
        return radix;
    }
    return 0;
}

std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// from_chars stops quietly at the first character it cannot use, so the end must be checked as
// well: "12abc" would otherwise read as 12. It also ignores the locale, which keeps '.' the
// decimal point.
template <class T> bool ParseWhole(std::string_view s, T& value) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

const CPDS4ElementType* FindPDS4ElementType(std::string_view dataType) {
    for (const CPDS4ElementType& t : kTypes)
        if (dataType == t.pszName)
            return &t;
    return nullptr;
}

// Tries a bit pattern first, then a real or an integer according to the type's kind. When it
// answers FALSE, only m_strText and strError have been written; m_strName is left to the caller in
// either case.
bool ParsePDS4Constant(std::string_view text, const CPDS4ElementType& type, CPDS4Constant& out,
                       std::string& strError) {
    out.m_strText = std::string(text);
    const std::string_view t = Trim(text);
    const auto notANumber = [&] {
        strError = "\"" + std::string(t) + "\" is not a number";
        return false;
    };
    if (t.empty())
        return notANumber();

    std::string_view digits;
    if (const int radix = SplitRadix(t, digits)) {
        // A bit pattern of the element type, most significant digit first whatever the byte order.
        uint64_t pattern = 0;
        if (radix < 0 || digits.empty())
            return notANumber();
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pattern, radix);
        // Two overflows end here: from_chars reports more than 64 bits, and the mask catches
        // narrower types. For UnsignedByte, 0x1FF leaves bit 0x100 outside the mask and is
        // refused.
        if (ec == std::errc::result_out_of_range ||
            (ec == std::errc() && (pattern & ~WidthMask(type.nBytes)))) {
            strError = std::string(t) + " is wider than " + type.pszName;
            return false;
        }
        if (ec != std::errc() || end != digits.data() + digits.size())
            return notANumber();
        out.m_nPattern = pattern;
        out.m_dValue = ValueOfPattern(pattern, type);
        out.m_bInType = true;
        return true;
    }

    std::string_view number = t;
    // from_chars accepts a leading minus but no plus, so the plus is dropped first.
    if (number.front() == '+')
        number.remove_prefix(1);
    if (type.kind == EPDS4Kind::Real) {
        double v = 0;
        if (!ParseWhole(number, v))
            return notANumber();
        // The value as the type stores it: a single-precision constant compares as a float.
        if (type.nBytes == 4) {
            // Stored singles hold the rounded value: "0.1" becomes 0x3DCCCCCD here, and a
            // comparison against the double 0.1 would never match.
            const float f = static_cast<float>(v);
            out.m_dValue = f;
            out.m_nPattern = std::bit_cast<uint32_t>(f);
        } else {
            out.m_dValue = v;
            out.m_nPattern = std::bit_cast<uint64_t>(v);
        }
        out.m_bInType = true;
        return true;
    }

    // Integers: exact in 64 bits where the text is a whole number, else through double ("0.0").
    const int bits = 8 * type.nBytes;
    int64_t s = 0;
    uint64_t u = 0;
    bool inType = false;
    if (ParseWhole(number, s)) {
        out.m_dValue = static_cast<double>(s);
        // The 64-bit case is tested first because every int64_t fits and the limits below cannot
        // be formed with bits = 64. For SignedByte they are -128 to 127, so "-129" is out of type.
        if (type.kind == EPDS4Kind::Signed)
            inType = bits == 64 || (s >= -(int64_t{1} << (bits - 1)) && s < (int64_t{1} << (bits - 1)));
        else
            inType = s >= 0 && static_cast<uint64_t>(s) <= WidthMask(type.nBytes);
        out.m_nPattern = static_cast<uint64_t>(s) & WidthMask(type.nBytes);
    } else if (number.front() != '-' && ParseWhole(number, u)) {
        out.m_dValue = static_cast<double>(u);
        // Only values from 2^63 to 2^64 - 1 get here, since smaller ones were read as int64_t. An
        // unsigned 8-byte type is the only one that can store them.
        inType = type.kind == EPDS4Kind::Unsigned && bits == 64;
        out.m_nPattern = u;
    } else {
        double v = 0;
        if (!ParseWhole(number, v))
            return notANumber();
        out.m_dValue = v;
        // Whole values well inside 64 bits are exact; anything else no stored integer can equal.
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e18) {
            // The 9.0e18 bound lies below 2^63, which keeps this cast defined. "-32768.0" for
            // SignedMSB2 gives w = -32768 and the pattern 0x8000, while "0.5" or "1e30" skips this
            // block and stays out of type.
            const auto w = static_cast<int64_t>(v);
            if (type.kind == EPDS4Kind::Signed)
                inType = bits == 64 || (w >= -(int64_t{1} << (bits - 1)) && w < (int64_t{1} << (bits - 1)));
            else
                inType = w >= 0 && static_cast<uint64_t>(w) <= WidthMask(type.nBytes);
            out.m_nPattern = static_cast<uint64_t>(w) & WidthMask(type.nBytes);
        }
    }
    out.m_bInType = inType;
    // Masking 300 for UnsignedByte would leave 44, a value real pixels can hold, so the pattern is
    // cleared. Zero is a possible pixel too, hence m_bInType must be consulted before the pattern.
    // The answer is still TRUE, as the text is a valid number.
    if (!inType)
        out.m_nPattern = 0;
    return true;
}
