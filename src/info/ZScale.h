// A stretch set by values: the line's ends placed at two values typed as the user reads them (stored
// values, or physical ones where the label scales), and IRAF's zscale, which finds such a pair from a
// sample of the band's values, as DS9 and pds4_tools offer it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CKeldanDoc;
class CMeasureSource;

// The zscale parameters, IRAF's defaults.
struct CZScaleParams {
    size_t nSamples = 1000;    // at most this many valid values, evenly spaced in storage order
    double fContrast = 0.25;   // the fitted slope is divided by it
    double fMaxReject = 0.5;   // the fit stops when fewer than this share of the samples is left ...
    size_t nMinPixels = 5;     // ... or fewer than this many
    double fRejectSigma = 2.5; // samples further than this many deviations from the line are rejected
    int nMaxIterations = 5;
};

// z1, z2 of a set of values (any order): sorted, a straight line fitted to value against rank with
// iterative rejection (each rejected sample also rejects its neighbours within 1 % of the count), then
// median -/+ slope / contrast times the ranks below and above the centre, within the smallest and
// largest value. None for an empty set.
std::optional<std::pair<double, double>> ZScaleRange(std::vector<double> values, const CZScaleParams& p = {});

// The valid values zscale looks at: with N valid values in the band (storage order, special values
// left out) every max(1, N / nSamples)-th one from the first, at most nSamples.
std::vector<double> ZScaleSamples(const CMeasureSource& source, int64_t band, size_t nSamples);

// How the values of the shown band of a document relate to the graph's DN levels 0 ... 255.
struct CLevelScale {
    // level = (stored - lo) * 255 / (hi - lo) for normalised images; stored / step for 8-bit (step 1)
    // and 16-bit SFDU images (step 256).
    bool bNormalized = false;
    double fLo = 0, fHi = 255, fStep = 1;
    bool bScaled = false; // typed values are physical: stored = (value - offset) / factor
    double fFactor = 1, fOffset = 0;
    bool bInteger = true; // stored values are whole numbers
    std::string strUnit;

    double LevelOf(double typed) const;
    // The value a level stands for, as typed (physical where scaled).
    double ValueOf(double level) const;
};
// None when the document shows no image.
std::optional<CLevelScale> DocumentLevelScale(const CKeldanDoc& doc);

// The line's ends (levels, low <= high, both in 0 ... 255) for two typed values; none with a message
// when they are not numbers in increasing order.
std::optional<std::pair<int, int>> EndsForValues(const CLevelScale& scale, double lo, double hi,
                                                 std::string& error);

// The ends zscale gives for the document's shown band; none with a message when no value is valid.
std::optional<std::pair<int, int>> ZScaleEnds(const CKeldanDoc& doc, std::string& error,
                                              std::pair<double, double>* pValues = nullptr);

// A value for the DN fields: whole numbers for integer data shown level by level, else 6 significant
// digits.
std::string LevelValueText(const CLevelScale& scale, double value);
