/*
 * Reads label text in one forward pass into a tree of COdlObject, then answers lookups and number
 * conversions on it. COdlParser moves a single position over the text: Parse reads a keyword and
 * its "=", hands the right side to ParseValue, and files the result under the innermost open
 * block, kept on a stack. ParseValue calls itself for the items of sequences and sets. Values keep
 * their text plus a kind from Classify, and the As methods convert on request. Input that does not
 * fit is stepped over or gives an empty optional rather than an error.
 */
#include "formats/odl/OdlLabel.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <strings.h>

namespace {

// Deeper nesting than any real label has is read as flat text, so a hostile label cannot exhaust
// the stack.
constexpr int kMaxDepth = 64;

// Compares byte by byte; the cast to unsigned char is needed because toupper is undefined for
// negative char values.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// NUL counts as blank too, so a label padded with zero bytes reads like one padded with spaces.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Holds a view of the text, which must stay alive during the parse; the tree it returns has its
// own copies of the strings. One parser serves one Parse call, because the position is not set
// back.
class COdlParser {
public:
    explicit COdlParser(std::string_view text) : m_s(text) {}

    COdlObject Parse(size_t* pEnd) {
        COdlObject root;
        // The path of open blocks, root at the bottom. The pointers into m_vecChildren stay valid
        // because a vector grows only while its owner is on top, and by then its earlier children
        // have been popped.
        std::vector<COdlObject*> stack{&root};
        size_t end = m_s.size();
        while (true) {
            SkipSpace(true);
            if (m_p >= m_s.size())
                break;
            const size_t keyStart = m_p;
            while (m_p < m_s.size() && IsKeyChar(m_s[m_p]))
                ++m_p;
            const std::string_view key = m_s.substr(keyStart, m_p - keyStart);
            // A key must be followed by a blank, "=", "/" or the text's end. Skipping the line
            // moves at least one character on, so the loop cannot stand still on odd input.
            if (key.empty() ||
                (m_p < m_s.size() && !IsBlank(m_s[m_p]) && m_s[m_p] != '=' && m_s[m_p] != '/')) {
                SkipLine();
                continue;
            }
            if (EqualNoCase(key, "END")) {
                SkipLine();
                end = m_p;
                break;
            }
            const bool closes = EqualNoCase(key, "END_OBJECT") || EqualNoCase(key, "END_GROUP");
            // Stays on the line, so a lone END_OBJECT does not reach into the next line for an
            // "=".
            SkipSpace(false);
            if (m_p >= m_s.size() || m_s[m_p] != '=') {
                // `END_OBJECT` alone closes its block; any other keyword without `=` breaks the grammar.
                if (closes && stack.size() > 1)
                    stack.pop_back();
                SkipLine();
                continue;
            }
            ++m_p;
            COdlValue value = ParseValue(0);
            const bool opensObject = EqualNoCase(key, "OBJECT") || EqualNoCase(key, "BEGIN_OBJECT");
            const bool opensGroup = EqualNoCase(key, "GROUP") || EqualNoCase(key, "BEGIN_GROUP");
            if ((opensObject || opensGroup) && stack.size() < kMaxDepth) {
                COdlObject child;
                child.m_strClass = value.AsText();
                child.m_bGroup = opensGroup;
                stack.back()->m_vecChildren.push_back(std::move(child));
                stack.push_back(&stack.back()->m_vecChildren.back());
            } else if (closes) {
                // The name after END_OBJECT = is read but not compared with the open block; the
                // innermost one is closed. The root stays on the stack, so a surplus closer has no
                // effect.
                if (stack.size() > 1)
                    stack.pop_back();
            } else {
                stack.back()->m_vecStatements.push_back({std::string(key), std::move(value)});
            }
        }
        if (pEnd)
            *pEnd = end;
        return root;
    }

private:
    std::string_view m_s;
    size_t m_p = 0;

    static bool IsKeyChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '^' || c == ':' || c == '.' ||
               c == '-';
    }

    void SkipLine() {
        while (m_p < m_s.size() && m_s[m_p] != '\n')
            ++m_p;
        if (m_p < m_s.size())
            ++m_p;
    }

    // Blanks and comments; line ends too when crossLines.
    void SkipSpace(bool crossLines) {
        // A comment may run over lines even when crossLines is false; one without its closing mark
        // takes the rest of the text.
        while (m_p < m_s.size()) {
            const char c = m_s[m_p];
            if (c == '/' && m_p + 1 < m_s.size() && m_s[m_p + 1] == '*') {
                const size_t close = m_s.find("*/", m_p + 2);
                m_p = close == std::string_view::npos ? m_s.size() : close + 2;
            } else if (c == '\n' ? crossLines : IsBlank(c)) {
                ++m_p;
            } else {
                break;
            }
        }
    }

    static bool EndsBare(char c) {
        return IsBlank(c) || c == ',' || c == '(' || c == ')' || c == '{' || c == '}' || c == '"' ||
               c == '\'' || c == '<';
    }

    // Reads one value and its unit from the current position. It may return without moving, as at
    // a stray ")", so a caller that loops has to make its own progress.
    COdlValue ParseValue(int depth) {
        COdlValue v;
        SkipSpace(true);
        if (m_p >= m_s.size())
            return v;
        const char c = m_s[m_p];
        if (c == '"' || c == '\'') {
            // A text may run over lines; a symbol ends at its line.
            const size_t close = c == '"' ? m_s.find('"', m_p + 1) : m_s.find_first_of("'\n", m_p + 1);
            // Without a closing quote the text runs to the end of the input. A symbol cut off by a
            // line end is closed there, and the line end is consumed with it.
            const size_t stop = close == std::string_view::npos ? m_s.size() : close;
            v.m_eKind = c == '"' ? COdlValue::Text : COdlValue::Symbol;
            v.m_strText = std::string(m_s.substr(m_p + 1, stop - m_p - 1));
            m_p = stop < m_s.size() ? stop + 1 : stop;
        } else if (c == '(' || c == '{') {
            const char closer = c == '(' ? ')' : '}';
            v.m_eKind = c == '(' ? COdlValue::Sequence : COdlValue::Set;
            ++m_p;
            while (true) {
                SkipSpace(true);
                if (m_p >= m_s.size())
                    break;
                if (m_s[m_p] == closer) {
                    ++m_p;
                    break;
                }
                // Commas are merely stepped over, so (1,,2) gives two items, not three.
                if (m_s[m_p] == ',') {
                    ++m_p;
                    continue;
                }
                // Remembers the position to notice an item that consumed nothing; without the step
                // below, "(1 }" would loop for ever at the brace.
                const size_t before = m_p;
                if (depth < kMaxDepth)
                    v.m_vecItems.push_back(ParseValue(depth + 1));
                if (m_p == before)
                    ++m_p; // a stray closer of the other kind, or too deep: step over it
            }
        } else {
            const size_t start = m_p;
            // A single "/" belongs to the value, so N/A stays whole; the pair that opens a comment
            // ends it.
            while (m_p < m_s.size() && !EndsBare(m_s[m_p]) &&
                   !(m_s[m_p] == '/' && m_p + 1 < m_s.size() && m_s[m_p + 1] == '*'))
                ++m_p;
            v.m_strText = std::string(m_s.substr(start, m_p - start));
            v.m_eKind = Classify(v.m_strText);
        }
        // A unit after the value, on the same line.
        const size_t save = m_p;
        SkipSpace(false);
        // This runs for items as well as for whole sequences, so in ("X.IMG", 5 <BYTES>) the unit
        // belongs to the 5. A unit without ">" ends at the line end, which is left unread.
        if (m_p < m_s.size() && m_s[m_p] == '<') {
            const size_t close = m_s.find_first_of(">\n", m_p + 1);
            const size_t stop = close == std::string_view::npos ? m_s.size() : close;
            v.m_strUnit = std::string(Trim(m_s.substr(m_p + 1, stop - m_p - 1)));
            m_p = stop < m_s.size() && m_s[stop] == '>' ? stop + 1 : stop;
        } else {
            m_p = save;
        }
        return v;
    }

    // Gives the kind of an unquoted value from its spelling: 12 and -12 are Integer, 1.5 and 1E5
    // are Real, and what does not parse whole is Identifier.
    static COdlValue::EKind Classify(const std::string& t) {
        if (t.empty())
            return COdlValue::Identifier;
        int64_t iv;
        uint64_t bits;
        if (t.find('#') != std::string::npos)
            return ParseRadix(t, iv, bits) ? COdlValue::Integer : COdlValue::Identifier;
        size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
        bool digits = false, other = false;
        for (size_t k = i; k < t.size(); ++k) {
            if (std::isdigit(static_cast<unsigned char>(t[k])))
                digits = true;
            else
                other = true;
        }
        if (digits && !other)
            return COdlValue::Integer;
        // The number has to use up the whole text: in 2001-01-01 strtod stops at the second "-",
        // so a date stays an Identifier.
        if (digits) {
            char* end = nullptr;
            std::strtod(t.c_str(), &end);
            if (end && *end == '\0' && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.'))
                return COdlValue::Real;
        }
        return COdlValue::Identifier;
    }
};

// The text as a number, or none when anything but surrounding blanks is left over. Radix text is
// tried first and gives its integer value, so 16#FF# is 255.
std::optional<double> NumberIn(std::string_view text) {
    const std::string t(Trim(text));
    if (t.empty())
        return std::nullopt;
    int64_t iv;
    uint64_t bits;
    if (ParseRadix(t, iv, bits))
        return double(iv);
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0')
        return std::nullopt;
    // strtod also takes "nan", "inf" and hex: only decimal numbers are label numbers.
    for (char ch : t)
        if (std::isalpha(static_cast<unsigned char>(ch)) && ch != 'e' && ch != 'E')
            return std::nullopt;
    return d;
}

} // namespace

// Writes value and bits only on success. The bits are the digits without the sign: 2#-101# gives
// value -5 and bits 5.
bool ParseRadix(std::string_view t, int64_t& value, uint64_t& bits) {
    t = Trim(t);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    const size_t h1 = t.find('#');
    // The size test asks for at least one character between the two "#".
    if (h1 == std::string_view::npos || t.size() < h1 + 3 || t.back() != '#')
        return false;
    int radix = 0;
    // A missing radix, or one too large for int, leaves 0 in place and is refused by the range
    // test.
    if (std::from_chars(t.data(), t.data() + h1, radix).ptr != t.data() + h1 || radix < 2 || radix > 16)
        return false;
    std::string_view digits = t.substr(h1 + 1, t.size() - h1 - 2);
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        // Signs before the radix and after the "#" cancel each other: -16#-4B# is 75.
        negative = negative != (digits[0] == '-');
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return false;
    uint64_t v = 0;
    for (char ch : digits) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return false;
        // Tests before multiplying, so that v * radix + d cannot pass 64 bits.
        if (d >= radix || v > (UINT64_MAX - uint64_t(d)) / uint64_t(radix))
            return false;
        v = v * uint64_t(radix) + uint64_t(d);
    }
    bits = v;
    // Patterns above the int64_t range wrap: sixteen F digits in radix 16 give value -1, while
    // bits keeps them whole.
    value = negative ? int64_t(0 - v) : int64_t(v);
    return true;
}

// A Real is refused even when it is whole, such as 5.0. Quoted text is accepted when it holds
// nothing but an integer.
std::optional<int64_t> COdlValue::AsInteger() const {
    if (m_eKind == Sequence || m_eKind == Set || m_eKind == Real)
        return std::nullopt;
    const std::string_view t = Trim(m_strText);
    int64_t iv;
    uint64_t bits;
    if (ParseRadix(t, iv, bits))
        return iv;
    // from_chars does not take a leading "+", so it is stepped over. The end check refuses text
    // such as 12 KM, and a number beyond int64_t gives none.
    size_t skip = !t.empty() && t[0] == '+' ? 1 : 0;
    int64_t out = 0;
    const auto r = std::from_chars(t.data() + skip, t.data() + t.size(), out);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || t.size() == skip)
        return std::nullopt;
    return out;
}

std::optional<double> COdlValue::AsReal() const {
    if (m_eKind == Sequence || m_eKind == Set)
        return std::nullopt;
    return NumberIn(m_strText);
}

// The digit bits apart from any sign, for callers that want a pattern and not a number; a plain
// decimal gives none.
std::optional<uint64_t> COdlValue::RadixBits() const {
    if (m_eKind == Sequence || m_eKind == Set)
        return std::nullopt;
    int64_t iv;
    uint64_t bits;
    if (ParseRadix(m_strText, iv, bits))
        return bits;
    return std::nullopt;
}

std::string COdlValue::AsText() const {
    std::string out;
    if (m_eKind == Sequence || m_eKind == Set) {
        out += m_eKind == Sequence ? '(' : '{';
        for (size_t i = 0; i < m_vecItems.size(); ++i) {
            if (i)
                out += ", ";
            out += m_vecItems[i].AsText();
        }
        out += m_eKind == Sequence ? ')' : '}';
    } else {
        // A run of blanks is remembered and written as one space before the next character, so a
        // text broken over lines reads as a single line.
        bool blank = false;
        for (char c : Trim(m_strText)) {
            if (IsBlank(c)) {
                blank = true;
                continue;
            }
            if (blank)
                out += ' ';
            blank = false;
            out += c;
        }
    }
    if (!m_strUnit.empty())
        out += " <" + m_strUnit + ">";
    return out;
}

// With a repeated key the first statement wins. The pointer leads into this object and lasts as
// long as its statements are not changed.
const COdlValue* COdlObject::Find(std::string_view key) const {
    for (const auto& s : m_vecStatements)
        if (EqualNoCase(s.m_strKey, key))
            return &s.m_value;
    return nullptr;
}

// Looks at direct children only; a deeper object of the class is not found.
const COdlObject* COdlObject::FindObject(std::string_view cls) const {
    for (const auto& c : m_vecChildren)
        if (!c.m_bGroup && EqualNoCase(c.m_strClass, cls))
            return &c;
    return nullptr;
}

// This level comes before its children, and the whole of one child before the next, so a key deep
// in the first child hides the same key at the top of the second.
const COdlValue* COdlObject::FindDeep(std::string_view key) const {
    if (const COdlValue* v = Find(key))
        return v;
    for (const auto& c : m_vecChildren)
        if (const COdlValue* v = c.FindDeep(key))
            return v;
    return nullptr;
}

COdlObject ParseOdl(std::string_view text, size_t* pEnd) {
    return COdlParser(text).Parse(pEnd);
}
