/*
 * Fills %1 and %2 in message texts, which the two identifier forms first load from the string
 * table, and cuts single fields out of separated texts.
 */
#include "platform/Strings.h"

std::string AfxFormatStrings(const std::string& text, const std::string& s1, const std::string& s2) {
    std::string out;
    out.reserve(text.size() + s1.size() + s2.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Inserted text is not scanned again, so a path that itself contains %1 comes out
        // unchanged.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? s1 : s2;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string AfxFormatString1(unsigned id, const std::string& s1) {
    return AfxFormatStrings(AfxLoadString(id), s1);
}

std::string AfxFormatString2(unsigned id, const std::string& s1, const std::string& s2) {
    return AfxFormatStrings(AfxLoadString(id), s1, s2);
}

std::string AfxExtractSubString(const std::string& text, int index, char sep) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t end = text.find(sep, start);
        if (end == std::string::npos)
            return {};
        start = end + 1;
    }
    const size_t end = text.find(sep, start);
    // For "a,b" with index 1 and a comma, start is 2 and "b" runs to the end.
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
