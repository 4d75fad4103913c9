// PDS3 labels without the SFDU line: the Object Description Language as the PDS3 standard uses it.
// Statements `KEY = value`; nested OBJECT/END_OBJECT and GROUP/END_GROUP blocks; integers (also
// radix form `16#FF7FFFFB#`, sign after the first `#` or before the radix), reals, "texts" over several
// lines, 'symbols', identifiers, sequences `(a, b)`, sets `{a, b}`, units `<KM>` after any value,
// `/* */` comments, CR LF or LF, `END`. A line that breaks the grammar (a keyword without `=`) is
// skipped, not fatal; nothing read from the text can run past its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct COdlValue {
    enum EKind { Integer, Real, Text, Symbol, Identifier, Sequence, Set };
    EKind m_eKind = Identifier;
    std::string m_strText; // the scalar as written (quotes removed)
    std::string m_strUnit; // "KM" for `6051.92 <KM>`
    std::vector<COdlValue> m_vecItems;

    // Integers (radix form included) and texts holding one, as their value.
    std::optional<int64_t> AsInteger() const;
    // Integers and reals as a number.
    std::optional<double> AsReal() const;
    // The value as display text: scalars as written, sequences "(a, b)", white space collapsed.
    std::string AsText() const;
    // Radix integers are the bit patterns of reals where a real is meant; the digits, or none.
    std::optional<uint64_t> RadixBits() const;
};

struct COdlStatement {
    std::string m_strKey;
    COdlValue m_value;
};

class COdlObject {
public:
    std::string m_strClass; // the value after OBJECT = / GROUP = (root: empty)
    bool m_bGroup = false;
    std::vector<COdlStatement> m_vecStatements;
    std::vector<COdlObject> m_vecChildren;

    // First statement of this level with the key (compared without regard to case).
    const COdlValue* Find(std::string_view key) const;
    // First child object (not group) of the class, without regard to case.
    const COdlObject* FindObject(std::string_view cls) const;
    // The key at this level, then in its groups and objects, depth first.
    const COdlValue* FindDeep(std::string_view key) const;
};

// The label in text up to its END statement (or the text's end). pEnd, when given, receives the
// offset just after the END statement's line.
COdlObject ParseOdl(std::string_view text, size_t* pEnd = nullptr);

// Radix integer text `16#FF#`, `2#-101#`, `-16#4B#` as value and digit bits; none when malformed.
bool ParseRadix(std::string_view text, int64_t& value, uint64_t& bits);
