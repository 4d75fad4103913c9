// The automatic stretch: the DN values that become black (low) and white (high), from the label's own
// stretch limits or from the tails of the histogram with per-product settings.
#pragma once

#include <cstdint>

class CPDSLabel;

struct CStretchEnds {
    int16_t low = 0;
    int16_t high = 0;
    bool operator==(const CStretchEnds&) const = default;
};

// The per-product parameters of the tail search.
struct CStretchSettings {
    int16_t first = 1;       // lowest bin considered
    int16_t last = 254;      // the total covers first ... last - 1; the high search starts at last
    float fracHigh = 0.005f; // tail fractions in single precision
    float fracLow = 0.005f;
};

// Settings for the product the label names (none: the defaults).
CStretchSettings GetStretchSettings(const CPDSLabel* pLabel);
// trunc(frac x total) of the exact product of the single-precision fraction and the count.
uint32_t TailCount(float frac, uint32_t total);
// The end points for a histogram of 256 bins and the document's label (which may be none).
CStretchEnds ComputeAutoStretch(const uint32_t* histogram, const CPDSLabel* pLabel);
