/*
 * Finds contrast limits for a band by the zscale method and turns values into display levels 0 ...
 * 255. ZScaleEnds runs the whole path: DocumentLevelScale describes the band, ZScaleSamples thins
 * out its valid values, ZScaleRange fits a line through them, and EndsForValues makes levels of
 * the result. Three kinds of number must be kept apart: levels, stored values, and typed values,
 * which carry the label's factor and offset. ZScaleRange works on stored values but EndsForValues
 * expects typed ones, so ZScaleEnds converts in between.
 */
#include "info/ZScale.h"

#include "document/KeldanDoc.h"
#include "document/RasterLabel.h"
#include "info/Measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Fits value against rank, rejects outliers and repeats; the slope then sets a range around the
// median that never leaves the samples' own minimum and maximum. If too few samples survive, that
// full range is returned. The samples must hold no NaN, which would break the sort's ordering.
std::optional<std::pair<double, double>> ZScaleRange(std::vector<double> s, const CZScaleParams& p) {
    if (s.empty())
        return std::nullopt;
    std::sort(s.begin(), s.end());
    const size_t n = s.size();
    double vmin = s.front(), vmax = s.back();
    const size_t minPixels = std::max(p.nMinPixels, size_t(double(n) * p.fMaxReject));
    // One percent of the samples, at least one: 1000 samples give 10.
    const size_t grow = std::max<size_t>(1, size_t(double(n) * 0.01));
    std::vector<char> bad(n, 0), marked(n, 0);
    // lastGood starts above good so that the first pass is not taken for one that rejected
    // nothing.
    size_t good = n, lastGood = n + 1;
    double slope = 0, intercept = 0;
    for (int it = 0; it < p.nMaxIterations; ++it) {
        // Stops when the last pass rejected nothing new or left too few samples for a fit.
        if (good >= lastGood || good < minPixels)
            break;
        // Least squares of value against rank over the samples not rejected.
        long double sx = 0, sy = 0;
        for (size_t i = 0; i < n; ++i)
            if (!bad[i]) {
                sx += i;
                sy += s[i];
            }
        const long double mx = sx / good, my = sy / good;
        long double sxx = 0, sxy = 0;
        for (size_t i = 0; i < n; ++i)
            if (!bad[i]) {
                sxx += (i - mx) * (i - mx);
                sxy += (i - mx) * (s[i] - my);
            }
        // With a single sample left, all ranks equal their mean and sxx is 0; the line is then
        // flat.
        slope = sxx > 0 ? double(sxy / sxx) : 0.0;
        intercept = double(my - slope * mx);
        // Reject beyond the threshold, then grow each rejection over its neighbours.
        long double sum = 0, sq = 0;
        for (size_t i = 0; i < n; ++i)
            if (!bad[i])
                sum += s[i] - (slope * double(i) + intercept);
        const long double mean = sum / good;
        for (size_t i = 0; i < n; ++i)
            if (!bad[i]) {
                const long double d = s[i] - (slope * double(i) + intercept) - mean;
                sq += d * d;
            }
        const double threshold = p.fRejectSigma * double(std::sqrt(sq / good));
        for (size_t i = 0; i < n; ++i) {
            const double flat = s[i] - (slope * double(i) + intercept);
            marked[i] = bad[i] || flat < -threshold || flat > threshold;
        }
        // The sample itself counts in the width: grow = 10 looks 5 back and 4 ahead, grow = 1 only
        // at the sample.
        const size_t before = grow / 2, after = (grow - 1) / 2;
        lastGood = good;
        good = 0;
        // Reads marked and writes bad, so a rejection spreads only by this width in a pass and not
        // on along the row. Earlier rejections are marked again, so good never rises and the loop
        // settles.
        for (size_t i = 0; i < n; ++i) {
            const size_t from = i >= before ? i - before : 0, to = std::min(n - 1, i + after);
            bad[i] = 0;
            for (size_t j = from; j <= to && !bad[i]; ++j)
                bad[i] = marked[j];
            good += bad[i] ? 0 : 1;
        }
    }
    if (good >= minPixels) {
        // A contrast below 1 steepens the line and widens the range: 0.25 makes the slope four
        // times as large.
        if (p.fContrast > 0)
            slope /= p.fContrast;
        const double centre = double((n - 1) / 2);
        const double median = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2.0;
        // With 1000 samples centre is 499; a median of 500 and a slope of 0.4 give 500 - 498 * 0.4
        // = 300.8 and 500 + 501 * 0.4 = 700.4, each then held within the data.
        vmin = std::max(vmin, median - (centre - 1) * slope);
        vmax = std::min(vmax, median + (double(n) - centre) * slope);
    }
    return std::pair{vmin, vmax};
}

std::vector<double> ZScaleSamples(const CMeasureSource& src, int64_t band, size_t nSamples) {
    std::vector<double> out;
    // A count of 0 must leave here, since the stride below divides by it.
    if (band < 0 || band >= src.Bands() || nSamples == 0)
        return out;
    std::vector<double> row(static_cast<size_t>(src.Samples()));
    // One pass counts the valid values, the second takes every stride-th of them.
    uint64_t valid = 0;
    for (int64_t k = 0; k < src.Lines(); ++k) {
        src.ReadLine(band, k, 0, src.Samples(), row.data());
        for (double v : row)
            valid += src.IsSpecial(v) ? 0 : 1;
    }
    // Rounded down, so enough values are found: 10000 valid ones for 600 samples give a stride of
    // 16, which would yield 625, and the size checks stop at 600. With fewer valid values than
    // asked for, every one is taken.
    const uint64_t stride = std::max<uint64_t>(1, valid / nSamples);
    uint64_t i = 0;
    for (int64_t k = 0; k < src.Lines() && out.size() < nSamples; ++k) {
        src.ReadLine(band, k, 0, src.Samples(), row.data());
        for (double v : row) {
            if (src.IsSpecial(v))
                continue;
            if (i++ % stride == 0 && out.size() < nSamples)
                out.push_back(v);
        }
    }
    return out;
}

// Undoes the label's scaling, then maps to a level that may be fractional or outside 0 ... 255;
// EndsForValues rounds and clamps it. Factor 0.1 and offset 200 turn a typed 205 into the stored
// 50. A normalised band with no spread gives level 0.
double CLevelScale::LevelOf(double typed) const {
    const double stored = bScaled ? (typed - fOffset) / fFactor : typed;
    if (bNormalized)
        return fHi > fLo ? (stored - fLo) * 255.0 / (fHi - fLo) : 0.0;
    return stored / fStep;
}

// The inverse of LevelOf, except for a normalised band with no spread, where every level gives
// fLo.
double CLevelScale::ValueOf(double level) const {
    const double stored = bNormalized ? fLo + level * (fHi - fLo) / 255.0 : level * fStep;
    return bScaled ? stored * fFactor + fOffset : stored;
}

std::optional<CLevelScale> DocumentLevelScale(const CKeldanDoc& doc) {
    if (!doc.GetDIB() || !doc.GetLabel())
        return std::nullopt;
    CLevelScale s;
    if (const CRasterLabel* label = doc.GetRasterLabel()) {
        const RasterLayout& l = label->GetLayout();
        s.bInteger = IsIntegerType(l.m_eType);
        // A factor of 0 cannot be undone by the division in LevelOf, so such a label counts as
        // unscaled.
        s.bScaled = (l.m_fScalingFactor || l.m_fOffsetValue) && l.m_fScalingFactor.value_or(1.0) != 0.0;
        s.fFactor = l.m_fScalingFactor.value_or(1.0);
        s.fOffset = l.m_fOffsetValue.value_or(0.0);
        s.strUnit = l.m_strUnit.value_or("");
        s.bNormalized = label->IsNormalized();
        if (s.bNormalized) {
            // Without its range a normalised band has no link between levels and values, so there
            // is no scale to give.
            if (!label->GetRange())
                return std::nullopt;
            s.fLo = label->GetRange()->m_fLo;
            s.fHi = label->GetRange()->m_fHi;
        }
        return s;
    }
    s.fStep = doc.GetLabel()->GetSampleBits() == 16 ? 256.0 : 1.0;
    return s;
}

std::optional<std::pair<int, int>> EndsForValues(const CLevelScale& scale, double lo, double hi,
                                                 std::string& error) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) {
        error = "the low value must be a number not above the high one";
        return std::nullopt;
    }
    double a = scale.LevelOf(lo), b = scale.LevelOf(hi);
    if (a > b)
        std::swap(a, b); // a negative scaling factor turns the order
    // A normalised band's levels are evenly spaced values: the nearest. Levels of stored values
    // (8-bit, or 16-bit in steps of 256) hold every value from their own up.
    auto level = [&](double x) {
        // A stored 1000 in steps of 256 is 3.9 and belongs to level 3, while 5 in a normalised
        // range 0 ... 10 is 127.5 and rounds to 128.
        const double l = scale.bNormalized ? std::round(x) : std::floor(x);
        // Clamped before the conversion, because a double beyond the range of int has no defined
        // result.
        return int(std::clamp(l, 0.0, 255.0));
    };
    return std::pair{level(a), level(b)};
}

std::optional<std::pair<int, int>> ZScaleEnds(const CKeldanDoc& doc, std::string& error,
                                              std::pair<double, double>* pValues) {
    const auto scale = DocumentLevelScale(doc);
    if (!scale) {
        error = "no image is shown";
        return std::nullopt;
    }
    const CMeasureSource src(doc);
    const auto range =
        ZScaleRange(ZScaleSamples(src, doc.GetRaster() ? doc.GetBand() : 0, CZScaleParams{}.nSamples));
    if (!range) {
        error = "the band has no valid value";
        return std::nullopt;
    }
    // The caller gets the stored values, before factor and offset are applied.
    if (pValues)
        *pValues = *range;
    // zscale works on stored values; the ends take them as typed.
    const double lo = scale->bScaled ? range->first * scale->fFactor + scale->fOffset : range->first;
    const double hi = scale->bScaled ? range->second * scale->fFactor + scale->fOffset : range->second;
    // A negative factor turns the two ends round, and EndsForValues refuses a low value above the
    // high one, so they are put in order first.
    return EndsForValues(*scale, std::min(lo, hi), std::max(lo, hi), error);
}

std::string LevelValueText(const CLevelScale& scale, double value) {
    char text[48];
    // Scaling can bring in fractions, so only unscaled integer bands are written as whole numbers;
    // the others get six significant digits.
    if (scale.bInteger && !scale.bScaled && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", std::round(value));
    else
        std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}
