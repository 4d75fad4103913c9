/*
 * Splits a label line into keyword, value and comment, and joins values that run over several
 * lines. The caller keeps the open-quote flag and passes it to the lines in order, because it
 * decides whether a line starts an entry or is value text from its first character. Parse answers
 * with the flag as it stood before the line and leaves it set for the next one.
 */
#include "label/PDSKeyword.h"

#include <cstring>

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsOpenMark(char c) {
    return c == '"' || c == '\'' || c == '{';
}
// Marks are not matched in pairs: a brace may end what a quote began.
bool IsCloseMark(char c) {
    return c == '"' || c == '\'' || c == '}';
}
} // namespace

bool CPDSKeyword::Parse(const char* line, bool& bOpenQuote) {
    const bool result = bOpenQuote;
    const size_t n = std::strlen(line);

    // Only the first "/" of the line is looked at: a "/" inside a value hides any later "/*".
    const char* slash = std::strchr(line, '/');
    bool hasComment = false;
    size_t c = n;
    if (slash && slash[1] == '*') {
        hasComment = true;
        c = static_cast<size_t>(slash - line);
        m_strComment.assign(slash + 2);
    }
    if (n == 0 || (hasComment && c == 0))
        return false;

    const size_t e = hasComment ? c : n;
    bool inQuote = bOpenQuote;
    size_t j = 0;
    if (!bOpenQuote) {
        size_t i = 0;
        while (i < e && IsBlank(line[i]))
            ++i;
        size_t k = i;
        while (k < e && !IsBlank(line[k]) && line[k] != '=')
            ++k;
        // With no blank or "=" behind it, the whole rest is the keyword: a bare END line gives
        // "END" and no value.
        size_t length = (k == e || k == i) ? e - i : k - i;
        if (length == 0 || i >= e)
            return false;
        m_strKeyword.assign(line + i, length);
        j = i + length;
        while (j < e && IsBlank(line[j]))
            ++j;
        if (j >= e || line[j] != '=')
            return false;
        ++j;
    }
    // Opening marks: each quote or brace flips the quoted state.
    while (j < e) {
        if (IsBlank(line[j])) {
            ++j;
        } else if (IsOpenMark(line[j])) {
            inQuote = !inQuote;
            ++j;
        } else {
            break;
        }
    }
    size_t v = e > j ? e - j : 0;
    if (v > 0) {
        while (v > 0 && IsBlank(line[j + v - 1]))
            --v;
        if (inQuote) {
            // Only the last nonblank character can close the value: MARS" becomes MARS, while a
            // mark further inside stays in the text.
            if (v > 0 && IsCloseMark(line[j + v - 1])) {
                --v;
                bOpenQuote = false;
            } else {
                bOpenQuote = true;
            }
        }
        if (v > 0)
            m_strValue.assign(line + j, v);
    } else if (inQuote) {
        // Nothing follows the opening mark, so the value starts on the next line.
        bOpenQuote = true;
    }
    return result;
}

void CPDSKeyword::Append(const CPDSKeyword& next) {
    m_strValue += ' ';
    m_strValue += next.m_strValue;
}
