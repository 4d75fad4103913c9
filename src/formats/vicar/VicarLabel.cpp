/*
 * Turns the text at the head of a VICAR file into a list of key and value strings, and looks
 * values up in it. Parsing first bounds the text by its own LBLSIZE and by the first NUL, then
 * walks it once with a single position. Values stay text: conversion to an integer waits until a
 * lookup asks for it, and gives none rather than zero when it fails.
 */
#include "formats/vicar/VicarLabel.h"

#include <cctype>
#include <charconv>
#include <strings.h>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::optional<long long> WholeNumber(std::string_view t) {
    while (!t.empty() && IsBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back()))
        t.remove_suffix(1);
    // from_chars takes a leading minus but no plus, so "+12" must lose its sign here to be read as
    // 12.
    if (!t.empty() && t[0] == '+')
        t.remove_prefix(1);
    long long v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be used up: "12.5" stops at the point and an overflowing number sets ec,
    // and both give none.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        return std::nullopt;
    return v;
}

} // namespace

const CVicarItem* CVicarLabel::Find(std::string_view key) const {
    // Case is ignored and the first match wins, so a key repeated further on does not hide the
    // earlier one. The pointer goes into m_vecItems and holds only until that vector changes.
    for (const auto& item : m_vecItems)
        if (item.m_strKey.size() == key.size() &&
            strncasecmp(item.m_strKey.data(), key.data(), key.size()) == 0)
            return &item;
    return nullptr;
}

std::optional<long long> CVicarLabel::FindInteger(std::string_view key) const {
    const CVicarItem* item = Find(key);
    return item ? WholeNumber(item->m_strValue) : std::nullopt;
}

std::string CVicarLabel::FindText(std::string_view key) const {
    const CVicarItem* item = Find(key);
    return item ? item->m_strValue : std::string();
}

std::optional<long long> VicarLabelSize(std::string_view head) {
    // "LBLSIZE=2048" as most writers have it, also "LBLSIZE = 2048".
    if (head.substr(0, 7) != "LBLSIZE")
        return std::nullopt;
    size_t p = 7;
    while (p < head.size() && head[p] == ' ')
        ++p;
    if (p >= head.size() || head[p] != '=')
        return std::nullopt;
    ++p;
    while (p < head.size() && head[p] == ' ')
        ++p;
    size_t end = p;
    while (end < head.size() && !IsBlank(head[end]) && head[end] != '\0')
        ++end;
    return WholeNumber(head.substr(p, end - p));
}

bool IsVicarLabelStart(std::string_view head) {
    if (head.substr(0, 7) != "LBLSIZE")
        return false;
    size_t p = 7;
    while (p < head.size() && head[p] == ' ')
        ++p;
    return p < head.size() && head[p] == '=';
}

CVicarLabel ParseVicarLabel(std::string_view text) {
    // A size that is absent, not positive or not below the text's length cuts nothing. With
    // LBLSIZE=2048 and 4096 bytes of text, the first 2048 remain.
    if (const auto size = VicarLabelSize(text);
        size && *size > 0 && static_cast<unsigned long long>(*size) < text.size())
        text = text.substr(0, size_t(*size));
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);

    CVicarLabel label;
    size_t p = 0;
    const size_t n = text.size();
    while (p < n) {
        while (p < n && IsBlank(text[p]))
            ++p;
        const size_t keyStart = p;
        while (p < n && text[p] != '=' && !IsBlank(text[p]))
            ++p;
        std::string key(text.substr(keyStart, p - keyStart));
        while (p < n && IsBlank(text[p]))
            ++p;
        // Blanks after the word are already passed, so the next round starts at the following
        // word: in "A B=1" the A is dropped and B becomes a key.
        if (p >= n || text[p] != '=') {
            // Not an item: step over the word.
            if (p == keyStart)
                ++p;
            continue;
        }
        ++p;
        while (p < n && IsBlank(text[p]))
            ++p;
        CVicarItem item;
        item.m_strKey = std::move(key);
        if (p < n && text[p] == '\'') {
            item.m_bQuoted = true;
            ++p;
            while (p < n) {
                if (text[p] == '\'') {
                    // A doubled quote stands for one and the string goes on: 'it''s' gives it's.
                    // Without a closing quote the value runs to the end of the text.
                    if (p + 1 < n && text[p + 1] == '\'') {
                        item.m_strValue += '\'';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item.m_strValue += text[p++];
            }
        } else if (p < n && text[p] == '(') {
            // A list as written; quotes inside may hold blanks and parentheses.
            const size_t start = p;
            bool quoted = false;
            while (p < n) {
                const char c = text[p++];
                if (c == '\'')
                    quoted = !quoted;
                else if (c == ')' && !quoted)
                    break;
            }
            item.m_strValue = std::string(text.substr(start, p - start));
        } else {
            const size_t start = p;
            while (p < n && !IsBlank(text[p]))
                ++p;
            item.m_strValue = std::string(text.substr(start, p - start));
        }
        // An item without a key, such as "=5", is dropped only here, after its value has been
        // stepped over.
        if (!item.m_strKey.empty())
            label.m_vecItems.push_back(std::move(item));
    }
    return label;
}
