/*
 * Turns a stretch choice into either the two ends of the straight line or a full 256-entry table.
 * ParseStretch reads the choice from text; MinMaxEnds, PercentEnds and EqualizeTable work from a
 * 256-bin histogram and answer none when it is empty, while CurveTable needs only the ends. The
 * functions share no state, and InvertTable alone changes a table in place.
 */
#include "brightness/Stretch.h"

#include <cmath>
#include <cstdlib>

namespace {
// Cumulative counts in double: 256 bins of 32-bit counts cannot overflow it.
void Cumulate(const uint32_t* histogram, double (&cum)[256]) {
    double total = 0.0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
        cum[i] = total;
    }
}

// Rounds to the nearest level, 127.5 to 128, and clamps before the cast, since converting an
// out-of-range double to a byte is undefined.
uint8_t Level(double value) {
    double v = std::trunc(value + 0.5);
    if (v < 0)
        return 0;
    if (v > 255)
        return 255;
    return static_cast<uint8_t>(v);
}

bool ParsePercent(const std::string& text, double& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "5x" fails, and strtod's "inf" and "nan" are refused
    // too.
    return end && *end == '\0' && std::isfinite(value);
}
} // namespace

bool ParseStretch(const std::string& text, CStretch& stretch, std::string& error) {
    // Filled locally, so the caller's stretch is unchanged when parsing fails.
    CStretch s;
    if (text == "line") {
        s.kind = STRETCH_LINE;
    } else if (text == "minmax") {
        s.kind = STRETCH_MINMAX;
    } else if (text == "equalize") {
        s.kind = STRETCH_EQUALIZE;
    } else if (text == "log") {
        s.kind = STRETCH_LOG;
    } else if (text == "sqrt") {
        s.kind = STRETCH_SQRT;
    } else if (text == "percent" || text.rfind("percent:", 0) == 0) {
        s.kind = STRETCH_PERCENT;
        // A bare "percent" has 7 characters and keeps the default pair; anything longer must hold
        // two numbers after the colon.
        if (text.size() > 7) {
            std::string pair = text.substr(8);
            size_t comma = pair.find(',');
            if (comma == std::string::npos || !ParsePercent(pair.substr(0, comma), s.percentLow) ||
                !ParsePercent(pair.substr(comma + 1), s.percentHigh)) {
                error = "percent needs two numbers: percent:A,B";
                return false;
            }
        }
        if (!(s.percentLow >= 0 && s.percentLow < s.percentHigh && s.percentHigh <= 100)) {
            error = "percent:A,B needs 0 <= A < B <= 100";
            return false;
        }
    } else {
        error = "unknown stretch '" + text + "' (minmax, percent:A,B, equalize, log, sqrt)";
        return false;
    }
    stretch = s;
    return true;
}

std::optional<CStretchEnds> MinMaxEnds(const uint32_t* histogram) {
    int low = -1, high = -1;
    for (int i = 0; i < 256; ++i) {
        if (histogram[i] != 0) {
            if (low < 0)
                low = i;
            high = i;
        }
    }
    if (low < 0)
        return std::nullopt;
    return CStretchEnds{static_cast<int16_t>(low), static_cast<int16_t>(high)};
}

std::optional<CStretchEnds> PercentEnds(const uint32_t* histogram, double percentLow, double percentHigh) {
    double cum[256];
    Cumulate(histogram, cum);
    const double n = cum[255];
    if (n <= 0)
        return std::nullopt;
    // With 10 pixels at level 20 and 90 at level 30, 5 % has target 5 and gives 20, while 50 %
    // gives 30. A percent of 0 gives level 0 even if that bin is empty.
    auto smallestReaching = [&](double percent) {
        // A x N / 100: exact for whole percents of whole counts, where A / 100 x N is not (7 / 100 x 100
        // is a little above 7, and a level holding exactly 7 % would be passed over).
        const double target = percent * n / 100.0;
        for (int i = 0; i < 256; ++i)
            if (cum[i] >= target)
                return i;
        return 255;
    };
    return CStretchEnds{static_cast<int16_t>(smallestReaching(percentLow)),
                        static_cast<int16_t>(smallestReaching(percentHigh))};
}

std::optional<TransferTable> EqualizeTable(const uint32_t* histogram) {
    double cum[256];
    Cumulate(histogram, cum);
    const double n = cum[255];
    int c = 0;
    while (c < 256 && histogram[c] == 0)
        ++c;
    if (c == 256)
        return std::nullopt;
    TransferTable table{};
    // The lowest level's own count is subtracted so that it maps to 0. Counts 10, 30 and 60 at
    // levels 5, 6 and 7 give 0, 255 x 30 / 90 = 85, and 255.
    const double below = cum[c];
    for (int i = 0; i < 256; ++i) {
        if (i < c)
            table[static_cast<size_t>(i)] = 0;
        else if (n > below)
            table[static_cast<size_t>(i)] = Level(255.0 * (cum[i] - below) / (n - below));
        else
            table[static_cast<size_t>(i)] = 255;
    }
    return table;
}

TransferTable CurveTable(EStretchKind kind, int x0, int x1) {
    if (x0 > x1)
        std::swap(x0, x1);
    TransferTable table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t level;
        if (i < x0) {
            // Equal ends make a step that is already white at x0, which also keeps the division
            // below from a zero width.
            level = 0;
        } else if (i > x1 || x0 == x1) {
            level = 255;
        } else {
            // Both curves run from 0 at t = 0 to 255 at t = 1. With ends 0 and 200, level 50 has t
            // = 0.25: the square root gives 128, the logarithm 204.
            const double t = static_cast<double>(i - x0) / static_cast<double>(x1 - x0);
            level = kind == STRETCH_LOG ? Level(255.0 * std::log10(1.0 + 999.0 * t) / 3.0)
                                        : Level(255.0 * std::sqrt(t));
        }
        table[static_cast<size_t>(i)] = level;
    }
    return table;
}

void InvertTable(TransferTable& table) {
    for (auto& entry : table)
        entry = static_cast<uint8_t>(255 - entry);
}
