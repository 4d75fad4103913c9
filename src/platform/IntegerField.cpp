/*
 * Turns typed text into a whole number by one left-to-right scan, then tests it against a range.
 * ValidateIntegerField reports the parse failure and the range failure with different messages,
 * and writes its output only on success.
 */
#include "platform/IntegerField.h"

#include "platform/Services.h"
#include "platform/Strings.h"

namespace {

// Anything past 32 bits is out of every field's range; stopping there keeps the value from wrapping.
constexpr long long kSaturated = 0x100000000LL;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<long long> ParseIntegerField(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    bool bNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    const size_t nFirstDigit = i;
    long long value = 0;
    // The test comes before the multiplication, so value peaks at 42949672959 (from 4294967295 and
    // a 9); the next digit pulls it back to 4294967296, and further digits leave it there.
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value >= kSaturated ? kSaturated : value * 10 + (text[i] - '0');
    // No digit was consumed: empty text or a lone sign stops here.
    if (i == nFirstDigit)
        return std::nullopt;
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    return bNegative ? -value : value;
}

bool ValidateIntegerField(const std::string& text, long long nMin, long long nMax, long long& value) {
    const std::optional<long long> parsed = ParseIntegerField(text);
    if (!parsed) {
        AfxMessageBox(AFX_IDP_PARSE_INT, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (*parsed < nMin || *parsed > nMax) {
        AfxMessageBox(AfxFormatString2(AFX_IDP_PARSE_INT_RANGE, std::to_string(nMin), std::to_string(nMax)),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    value = *parsed;
    return true;
}
