#include "brightness/AutoStretch.h"

#include "label/PDSLabel.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const std::string& Value(const CPDSLabel* pLabel, const char* keyword) {
    static const std::string empty;
    return pLabel ? pLabel->Lookup(keyword) : empty;
}

// First element of a list value "(10,12)": "(", optional white space, a decimal integer; 0 otherwise.
int16_t FirstListElement(const std::string& text) {
    if (text.empty() || text[0] != '(')
        return 0;
    const char* p = text.c_str() + 1;
    while (IsSpace(*p))
        ++p;
    // The label's own decimal conversion, kept to its low 16 bits.
    return static_cast<int16_t>(static_cast<uint16_t>(CPDSLabel::ParseLong(p)));
}

// Decimal floating-point text as the C library reads it, independent of the process locale: leading
// white space skipped, conversion stops at the first character that does not fit, 0 without a number.
double ParseDouble(const std::string& text) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p < end && *p == '-')
        return 0.0; // a second sign is no number
    double v = 0.0;
    if (std::from_chars(p, end, v, std::chars_format::general).ec != std::errc())
        return 0.0;
    return negative ? -v : v;
}

} // namespace

CStretchSettings GetStretchSettings(const CPDSLabel* pLabel) {
    CStretchSettings s;
    if (!pLabel)
        return s;
    switch (pLabel->GetProduct()) {
    case PRODUCT_VOYAGER: {
        double exposure = ParseDouble(pLabel->Lookup("EXPOSURE_DURATION"));
        if (exposure == 0.0)
            exposure = ParseDouble(pLabel->Lookup("INSTRUMENT_EXPOSURE_DURATION"));
        bool wide = pLabel->Lookup("INSTRUMENT_NAME").compare(0, 4, "WIDE") == 0;
        if (wide)
            s.first = exposure < 0.1 ? 22 : 32;
        else
            s.first = exposure < 0.1 ? 14 : 21;
        s.fracHigh = 0.005f;
        s.fracLow = 0.01f;
        break;
    }
    case PRODUCT_VO_EDR:
        s.fracHigh = 0.004f;
        s.fracLow = 0.02f;
        break;
    case PRODUCT_VO_DIM:
        s.fracHigh = s.fracLow = 0.00001f;
        break;
    case PRODUCT_VO_DTM:
    case PRODUCT_MGN_GDR_EMISSIVITY:
    case PRODUCT_MGN_GDR_REFLECTIVITY:
    case PRODUCT_MGN_GDR_TOPOGRAPHIC:
    case PRODUCT_MGN_GDR_SLOPE:
        s.fracHigh = s.fracLow = 0.0f;
        break;
    case PRODUCT_GO_SSI_REDR:
        s.first = 12;
        break;
    case PRODUCT_IHW_COMET:
        if (pLabel->GetSampleBits() == 16) {
            s.first = 0;
            s.last = 127;
        }
        break;
    default:
        break;
    }
    return s;
}

uint32_t TailCount(float frac, uint32_t total) {
    if (!(frac > 0.0f) || total == 0)
        return 0;
    // frac = m x 2^(e - 24) with a 24-bit integer m: the product m x total fits in 64 bits.
    int e = 0;
    float mant = std::frexp(frac, &e);
    uint64_t m = static_cast<uint64_t>(std::ldexp(static_cast<double>(mant), 24));
    uint64_t product = m * total;
    int shift = 24 - e;
    if (shift <= 0)
        return static_cast<uint32_t>(product << -shift); // fractions of 1 or more are not used
    if (shift >= 64)
        return 0;
    return static_cast<uint32_t>(product >> shift);
}

CStretchEnds ComputeAutoStretch(const uint32_t* bin, const CPDSLabel* pLabel) {
    CStretchEnds ends;
    if (Value(pLabel, "STRETCHED_FLAG") == "FALSE") {
        const std::string& minimum = Value(pLabel, "STRETCH_MINIMUM");
        if (!minimum.empty())
            ends.low = FirstListElement(minimum);
        const std::string& maximum = Value(pLabel, "STRETCH_MAXIMUM");
        if (!maximum.empty())
            ends.high = FirstListElement(maximum);
    }
    // The label's own limits are used as they stand.
    if (ends.low < ends.high)
        return ends;

    const CStretchSettings s = GetStretchSettings(pLabel);
    uint32_t total = 0;
    for (int i = s.first; i < s.last; ++i)
        total += bin[i];

    const uint32_t countHigh = TailCount(s.fracHigh, total);
    int high = s.last;
    uint32_t acc = 0;
    while (s.first < high) {
        acc += bin[high];
        if (acc > countHigh)
            break;
        --high;
    }

    const uint32_t countLow = TailCount(s.fracLow, total);
    int low = s.first;
    acc = 0;
    while (low < high) {
        acc += bin[low];
        if (acc > countLow)
            break;
        ++low;
    }

    if (low >= high)
        low = high - 15 < 0 ? 0 : high - 15;
    if (pLabel && pLabel->GetSampleBits() == 16 && high < 255)
        ++high;
    ends.low = static_cast<int16_t>(low);
    ends.high = static_cast<int16_t>(high);
    return ends;
}
