// One entry of a PDS label: keyword, value and comment of a "KEYWORD = value /* comment" line.
#pragma once

#include <string>

class CPDSKeyword {
public:
    CPDSKeyword() = default;
    virtual ~CPDSKeyword() = default;

    virtual const std::string& GetValue() const { return m_strValue; }
    virtual const std::string& GetKeyword() const { return m_strKeyword; }
    // Parse one line; bOpenQuote is the label's open-quote state, updated here. Answers TRUE when
    // the line continues the previous entry's value.
    virtual bool Parse(const char* line, bool& bOpenQuote);
    // Join the next piece of a value that runs over several lines.
    virtual void Append(const CPDSKeyword& next);

    const std::string& GetComment() const { return m_strComment; }

    std::string m_strKeyword;
    std::string m_strValue;
    std::string m_strComment;
};
