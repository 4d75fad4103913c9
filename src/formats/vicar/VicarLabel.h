// VICAR labels: `KEY=VALUE` items separated by blanks, values integers, reals, 'strings' (a quote
// inside doubled) or lists `(a,b)`; the text ends at LBLSIZE bytes or the first NUL. The system items
// come first, so the first occurrence of a key is the one that describes the image.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CVicarItem {
    std::string m_strKey;   // as written (VICAR keys are upper case)
    std::string m_strValue; // quotes removed; a list as written, parentheses included
    bool m_bQuoted = false;
};

class CVicarLabel {
public:
    std::vector<CVicarItem> m_vecItems;

    const CVicarItem* Find(std::string_view key) const;
    std::optional<long long> FindInteger(std::string_view key) const;
    std::string FindText(std::string_view key) const;
};

// TRUE when the text starts as a VICAR label: `LBLSIZE`, optional blanks, `=`.
bool IsVicarLabelStart(std::string_view head);
// The LBLSIZE of a text that starts with `LBLSIZE=` (blanks allowed around `=`), or none.
std::optional<long long> VicarLabelSize(std::string_view head);

// Parses the label part of text (at most LBLSIZE bytes of it, up to the first NUL).
CVicarLabel ParseVicarLabel(std::string_view text);
