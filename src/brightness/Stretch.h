// Stretches beyond the straight transfer line, each computed from the 256-bin histogram the
// Brightness/Contrast graph shows (special values are in no bin, so they are never counted):
// min/max and percentile clips that place the line's ends, histogram equalisation, and logarithmic
// and square-root curves between the line's ends.
#pragma once

#include "brightness/AutoStretch.h"
#include "platform/Types.h"

#include <cstdint>
#include <optional>
#include <string>

enum EStretchKind {
    STRETCH_LINE,
    STRETCH_MINMAX,
    STRETCH_PERCENT,
    STRETCH_EQUALIZE,
    STRETCH_LOG,
    STRETCH_SQRT
};

struct CStretch {
    EStretchKind kind = STRETCH_LINE;
    double percentLow = 0.5; // percent clip, 0 <= low < high <= 100
    double percentHigh = 99.5;
    bool operator==(const CStretch&) const = default;
};

// "line", "minmax", "percent" or "percent:A,B", "equalize", "log", "sqrt"; FALSE with a message for
// anything else (a percent pair out of order or outside 0 ... 100 included).
bool ParseStretch(const std::string& text, CStretch& stretch, std::string& error);

// The line's ends for the two clipping kinds: the lowest and highest level with a count, or the
// smallest levels whose cumulative count reaches A % and B % of the counted pixels. None when
// nothing is counted.
std::optional<CStretchEnds> MinMaxEnds(const uint32_t* histogram);
std::optional<CStretchEnds> PercentEnds(const uint32_t* histogram, double percentLow, double percentHigh);

// Equalisation: 0 below the lowest counted level c, then the cumulative count above c's spread over
// 0 ... 255 (255 throughout when only c is counted). None when nothing is counted.
std::optional<TransferTable> EqualizeTable(const uint32_t* histogram);

// A curve between the line's ends x0 < x1 (either order is taken): 0 below, 255 above, and
// log10(1 + 999 t) / 3 or sqrt(t) of t = (i - x0) / (x1 - x0) between them.
TransferTable CurveTable(EStretchKind kind, int x0, int x1);

// Negative of a curve's table: every entry becomes 255 - entry.
void InvertTable(TransferTable& table);

// TRUE for the kinds whose table is not the straight line's.
inline bool IsCurve(EStretchKind kind) {
    return kind == STRETCH_EQUALIZE || kind == STRETCH_LOG || kind == STRETCH_SQRT;
}
