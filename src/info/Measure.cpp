/*
 * Reads image values as doubles and turns them into band spectra, line profiles, region statistics
 * and CSV text. CMeasureSource reads either the document's raster source or, without one, its
 * display buffer or 16-bit samples, and it tells data from special values. The Measure functions
 * take 1-based lines and samples and subtract 1 at each read, while band arguments are 0-based and
 * reported 1-based. Each value passes through SpecialKind before it enters a result, and scaling
 * is applied last, to finished stored results. The CSV functions format those results and leave a
 * field empty where there is no value.
 */
#include "info/Measure.h"

#include "document/KeldanDoc.h"
#include "info/PixelProbe.h"
#include "platform/Dib.h"
#include "raster/Raster.h"
#include "raster/RasterSource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// Colour index of the display buffer at 0-based column x of the row counted from the bottom.
int PixelIndex(const BITMAPINFOHEADER* lpbi, int64_t fromBottom, int64_t x) {
    // The row is counted from the bottom, so callers pass lines - 1 - line for a line counted from
    // the top.
    const uint8_t* row =
        DIBPixels(lpbi) + static_cast<size_t>(fromBottom) * DIBStride(lpbi->biWidth, lpbi->biBitCount);
    // Pixels are packed from the high bits down. With 1 bit, x = 10 is byte 1 shifted right by 5;
    // with 4 bits, x = 3 is the low half of byte 1. Other depths are read as one byte per pixel.
    switch (lpbi->biBitCount) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    default:
        return row[x];
    }
}

// Halves away from zero, as the profile's rule says.
int64_t Nearest(double x) {
    return static_cast<int64_t>(std::llround(x));
}

// Mean and population deviation of values, two passes in long double.
void MeanAndSigma(const std::vector<double>& values, double& mean, double& sigma) {
    // The values must not be empty, since both passes divide by their count. For 1 and 3 the mean
    // is 2, the squares sum to 2 and sigma is 1.
    long double sum = 0;
    for (double v : values)
        sum += v;
    const long double m = sum / static_cast<long double>(values.size());
    long double sq = 0;
    for (double v : values)
        sq += (v - m) * (v - m);
    mean = static_cast<double>(m);
    sigma = static_cast<double>(std::sqrt(sq / static_cast<long double>(values.size())));
}

// The statistics of a set of values given by their stored values in physical units: the linear
// scaling maps order (reversed by a negative factor), mean and deviation exactly.
CValueStats ScaledStats(const CValueStats& s, double factor, double offset) {
    CValueStats out;
    // A negative factor swaps the ends: stored 10 ... 20 with factor -2 and offset 5 gives -15 and
    // -35, so the smaller of the two becomes the minimum.
    const double a = s.min * factor + offset, b = s.max * factor + offset;
    out.min = std::min(a, b);
    out.max = std::max(a, b);
    out.mean = s.mean * factor + offset;
    // The offset shifts all values alike and drops out of the deviation; the absolute factor keeps
    // it from going negative.
    out.std = s.std * std::fabs(factor);
    if (s.median)
        out.median = *s.median * factor + offset;
    return out;
}

} // namespace

// ---- Source ------------------------------------------------------------------------------------------

CMeasureSource::CMeasureSource(const CKeldanDoc& doc) : m_doc(doc), m_pSource(doc.GetSource()) {
    // m_doc is a reference and m_pLayout points to the source's layout, so the document and its
    // source must outlive this object.
    if (m_pSource) {
        const RasterLayout& l = m_pSource->GetLayout();
        m_pLayout = &l;
        m_nLines = l.m_nLines;
        m_nSamples = l.m_nSamples;
        m_nBands = l.m_nBands;
        m_bInteger = IsIntegerType(l.m_eType);
        // Either keyword alone makes the image scaled; the missing one falls back to factor 1 or
        // offset 0.
        m_bScaled = l.m_fScalingFactor || l.m_fOffsetValue;
        m_fFactor = l.m_fScalingFactor.value_or(1.0);
        m_fOffset = l.m_fOffsetValue.value_or(0.0);
        m_strUnit = l.m_strUnit.value_or("");
        if (l.m_nBitMask && m_bInteger) {
            const int bits = SampleBytes(l.m_eType) * 8;
            // Shifting a 64-bit value by 64 is undefined, so the full 64-bit mask is formed
            // separately. For 16 bits the result is 0xFFFF.
            const uint64_t all = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
            // A mask that covers the whole type changes nothing and is not stored, which spares
            // Decode the work on each value.
            if ((*l.m_nBitMask & all) != all)
                m_nMask = *l.m_nBitMask & all;
        }
    } else if (doc.GetDIB() && doc.GetLabel()) {
        const CSize size = doc.GetImageSize();
        const BITMAPINFOHEADER* lpbi = doc.GetDIB();
        // The display buffer counts only when its size equals the image size. Otherwise the
        // dimensions stay 0, and the Measure functions reject every position as outside the image.
        if (lpbi->biWidth == size.cx && lpbi->biHeight == size.cy) {
            m_nLines = size.cy;
            m_nSamples = size.cx;
            m_nBands = 1;
        }
    }
    if (const auto projection = DocumentProjection(doc))
        m_pixelMetres = projection->PixelSizeMetres();
}

namespace {

// count values of type T from packed host-order bytes into doubles, the mask applied to integers.
template <class T>
void Decode(const uint8_t* in, int64_t count, const std::optional<uint64_t>& mask, double* out) {
    for (int64_t i = 0; i < count; ++i) {
        T v;
        // The value is copied bytewise because the buffer need not be aligned for T.
        std::memcpy(&v, in + i * int64_t(sizeof(T)), sizeof(T));
        if constexpr (std::is_integral_v<T>) {
            if (mask) {
                using U = std::make_unsigned_t<T>;
                // The mask is applied to the unsigned bit pattern, so the sign bit is masked like
                // any other: a 16-bit -1 with mask 0x0FFF becomes 4095.
                v = T(U(U(v) & U(*mask)));
            }
        }
        out[i] = double(v);
    }
}

} // namespace

void CMeasureSource::ReadLine(int64_t band, int64_t line, int64_t sample0, int64_t count, double* out) const {
    // ReadLine and Value call each other, but both branch on m_pSource: with a source the reading
    // is done here, without one it is done in Value, so they never recurse endlessly.
    if (m_pSource) {
        const ESampleType type = m_pLayout->m_eType;
        // The buffer is a shared mutable member, kept to avoid an allocation per line. Although
        // the method is const, two threads must not read through the same object at once.
        m_vecBuffer.resize(size_t(count) * size_t(SampleBytes(type)));
        m_pSource->ReadRegion(band, RasterRect{line, sample0, 1, count}, 1, m_vecBuffer.data());
        const uint8_t* in = m_vecBuffer.data();
        switch (type) {
        case ESampleType::UInt8:
            return Decode<uint8_t>(in, count, m_nMask, out);
        case ESampleType::Int8:
            return Decode<int8_t>(in, count, m_nMask, out);
        case ESampleType::UInt16:
            return Decode<uint16_t>(in, count, m_nMask, out);
        case ESampleType::Int16:
            return Decode<int16_t>(in, count, m_nMask, out);
        case ESampleType::UInt32:
            return Decode<uint32_t>(in, count, m_nMask, out);
        case ESampleType::Int32:
            return Decode<int32_t>(in, count, m_nMask, out);
        case ESampleType::UInt64:
            return Decode<uint64_t>(in, count, m_nMask, out);
        case ESampleType::Int64:
            return Decode<int64_t>(in, count, m_nMask, out);
        case ESampleType::Float32:
            return Decode<float>(in, count, m_nMask, out);
        case ESampleType::Float64:
            return Decode<double>(in, count, m_nMask, out);
        }
        // For a type not listed above, out is left untouched.
        return;
    }
    for (int64_t i = 0; i < count; ++i)
        out[i] = Value(band, line, sample0 + i);
}

double CMeasureSource::Value(int64_t band, int64_t line, int64_t sample) const {
    if (m_pSource) {
        double v = 0;
        ReadLine(band, line, sample, 1, &v);
        return v;
    }
    const CPDSLabel* label = m_doc.GetLabel();
    const uint8_t* samples16 = m_doc.GetSamples16();
    // Samples of 16 bits take precedence over the display buffer. The band is not looked at on
    // this path, which has a single band.
    if (label->GetSampleBits() == 16 && samples16) {
        // Least significant byte first, bottom line first, each line as long as the label's line.
        const size_t lineBytes = static_cast<uint16_t>(label->GetLineBytes());
        const uint8_t* p = samples16 + static_cast<size_t>(m_nLines - 1 - line) * lineBytes +
                           static_cast<size_t>(sample) * 2;
        return static_cast<double>(p[0] | p[1] << 8);
    }
    return PixelIndex(m_doc.GetDIB(), m_nLines - 1 - line, sample);
}

std::string CMeasureSource::SpecialKind(double v) const {
    // Without a layout there are no special constants and no valid range, so every value counts as
    // data.
    if (!m_pLayout)
        return {};
    // NaN compares false with everything and would pass the range test below as valid, so it is
    // caught first.
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return "INFINITY";
    // The constants are compared with the stored value, before any scaling. They are tested ahead
    // of the valid range so that a constant lying outside the range keeps its own name instead of
    // becoming INVALID.
    const RasterLayout& l = *m_pLayout;
    for (size_t j = 0; j < l.m_vecSpecial.size(); ++j)
        if (l.m_vecSpecial[j] == v)
            return j < l.m_vecSpecialNames.size() && !l.m_vecSpecialNames[j].empty() ? l.m_vecSpecialNames[j]
                                                                                     : "INVALID";
    if ((l.m_fValidMin && v < *l.m_fValidMin) || (l.m_fValidMax && v > *l.m_fValidMax))
        return "INVALID";
    return {};
}

const RasterBandInfo* CMeasureSource::BandInfo(int64_t band) const {
    if (!m_pLayout || band < 0)
        return nullptr;
    const auto& info = m_pLayout->m_vecBandInfo;
    // The layout may describe fewer bands than the image has, so callers must expect null. The
    // pointer leads into the layout and is not theirs to free.
    return static_cast<size_t>(band) < info.size() ? &info[static_cast<size_t>(band)] : nullptr;
}

// ---- Spectrum ----------------------------------------------------------------------------------------

std::optional<CSpectrum> MeasureSpectrum(const CMeasureSource& src, int64_t line, int64_t sample,
                                         int64_t boxLines, int64_t boxSamples) {
    if (line < 1 || sample < 1 || line > src.Lines() || sample > src.Samples() || boxLines < 1 ||
        boxSamples < 1)
        return std::nullopt;
    CSpectrum s;
    s.line = line;
    s.sample = sample;
    s.boxLines = boxLines;
    s.boxSamples = boxSamples;
    s.firstLine = std::max<int64_t>(1, line - (boxLines - 1) / 2);
    s.lastLine = std::min(src.Lines(), line - (boxLines - 1) / 2 + boxLines - 1);
    s.firstSample = std::max<int64_t>(1, sample - (boxSamples - 1) / 2);
    s.lastSample = std::min(src.Samples(), sample - (boxSamples - 1) / 2 + boxSamples - 1);
    const bool box = boxLines > 1 || boxSamples > 1;
    std::vector<double> row(static_cast<size_t>(s.lastSample - s.firstSample + 1)), valid;
    for (int64_t b = 0; b < src.Bands(); ++b) {
        CSpectrumPoint p;
        p.band = b + 1;
        if (const RasterBandInfo* info = src.BandInfo(b)) {
            p.wavelength = info->m_fCenter;
            p.unit = info->m_strUnit;
        }
        // A single pixel keeps the kind of its special value, whereas a box drops special values
        // and shows them only through a smaller n.
        if (!box) {
            const double v = src.Value(b, line - 1, sample - 1);
            p.special = src.SpecialKind(v);
            if (p.special.empty()) {
                p.value = v;
                p.n = 1;
                if (src.IsScaled())
                    p.scaled = src.Scale(v);
            }
        } else {
            valid.clear();
            for (int64_t k = s.firstLine; k <= s.lastLine; ++k) {
                src.ReadLine(b, k - 1, s.firstSample - 1, static_cast<int64_t>(row.size()), row.data());
                for (double v : row)
                    if (!src.IsSpecial(v))
                        valid.push_back(v);
            }
            p.n = static_cast<int64_t>(valid.size());
            // A band without a valid value keeps its point, with n = 0 and no value, so the list
            // still has one entry per band.
            if (!valid.empty()) {
                double mean = 0, sigma = 0;
                MeanAndSigma(valid, mean, sigma);
                p.value = mean;
                p.sigma = sigma;
                if (src.IsScaled()) {
                    p.scaled = src.Scale(mean);
                    // A deviation takes the factor but not the offset, unlike the mean above.
                    p.scaledSigma = sigma * std::fabs(src.GetFactor());
                }
            }
        }
        s.bands.push_back(std::move(p));
    }
    return s;
}

// ---- Line profile ------------------------------------------------------------------------------------

std::vector<CProfilePoint> MeasureProfile(const CMeasureSource& src, int64_t band, int64_t line1,
                                          int64_t sample1, int64_t line2, int64_t sample2) {
    std::vector<CProfilePoint> out;
    auto inside = [&](int64_t l, int64_t s) {
        return l >= 1 && s >= 1 && l <= src.Lines() && s <= src.Samples();
    };
    if (band < 0 || band >= src.Bands() || !inside(line1, sample1) || !inside(line2, sample2))
        return out;
    const int64_t dl = line2 - line1, ds = sample2 - sample1;
    // Stepping along the longer axis moves at most one pixel in the other, which leaves no gaps.
    // From (1, 1) to (3, 5), dl = 2 and ds = 4, so n = 4 and there are five points.
    const int64_t n = std::max(std::llabs(dl), std::llabs(ds));
    const double length = std::hypot(static_cast<double>(dl), static_cast<double>(ds));
    std::optional<double> lengthM;
    // The pair holds the scale along samples first and along lines second. Each is applied to its
    // own axis before the hypotenuse, since pixels need not be square.
    if (const auto& m = src.PixelSizeMetres())
        lengthM = std::hypot(static_cast<double>(ds) * m->first, static_cast<double>(dl) * m->second);
    out.reserve(static_cast<size_t>(n + 1));
    for (int64_t i = 0; i <= n; ++i) {
        // When both ends are the same pixel n is 0; t is then set to 0 to avoid 0 / 0, and the
        // profile is one point at distance 0.
        const double t = n ? static_cast<double>(i) / static_cast<double>(n) : 0.0;
        CProfilePoint p;
        // The ends exactly; between them the nearest pixel to the point at t.
        p.line = i == n ? line2 : Nearest(static_cast<double>(line1) + static_cast<double>(dl) * t);
        p.sample = i == n ? sample2 : Nearest(static_cast<double>(sample1) + static_cast<double>(ds) * t);
        // The distance belongs to the ideal point at t, not to the rounded pixel, so the steps are
        // evenly spaced.
        p.distancePx = length * t;
        if (lengthM)
            p.distanceM = *lengthM * t;
        const double v = src.Value(band, p.line - 1, p.sample - 1);
        p.special = src.SpecialKind(v);
        if (p.special.empty()) {
            p.value = v;
            if (src.IsScaled())
                p.scaled = src.Scale(v);
        }
        out.push_back(std::move(p));
    }
    return out;
}

// ---- Region statistics -------------------------------------------------------------------------------

std::optional<CRegionStats> MeasureStats(const CMeasureSource& src, int64_t band, int64_t line,
                                         int64_t sample, int64_t lines, int64_t samples) {
    // The size is compared with what remains after the start, not as line + lines, which could
    // overflow for a huge size. The start is tested first, so the remainder is at least 1.
    if (band < 0 || band >= src.Bands() || lines < 1 || samples < 1 || line < 1 || sample < 1 ||
        line > src.Lines() || sample > src.Samples() || lines > src.Lines() - line + 1 ||
        samples > src.Samples() - sample + 1)
        return std::nullopt;
    CRegionStats r;
    r.band = band + 1;
    r.line = line;
    r.sample = sample;
    r.lines = lines;
    r.samples = samples;
    r.unit = src.GetUnit();

    std::vector<double> row(static_cast<size_t>(samples));
    std::vector<double> values;
    bool bKeep = true; // the values are kept for the median while memory allows
    long double sum = 0;
    double lo = 0, hi = 0;
    for (int64_t k = line; k < line + lines; ++k) {
        src.ReadLine(band, k - 1, sample - 1, samples, row.data());
        for (double v : row) {
            const std::string kind = src.SpecialKind(v);
            if (!kind.empty()) {
                // A kind seen for the first time starts at 0 in the map, so only kinds that occur
                // get an entry.
                ++r.specials[kind];
                continue;
            }
            // The first valid value seeds both extremes; starting from 0 would give a wrong
            // minimum for all-positive data.
            if (r.valid == 0)
                lo = hi = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            ++r.valid;
            if (bKeep) {
                try {
                    values.push_back(v);
                } catch (const std::bad_alloc&) {
                    // Sum, extremes and count do not need the kept values, so the scan goes on
                    // without them. Swapping with an empty vector releases the memory, which clear
                    // would not.
                    bKeep = false;
                    std::vector<double>().swap(values);
                }
            }
        }
    }
    // The region is valid but holds no data: the caller still gets the counts of special values,
    // with stored and scaled empty. Returning here also prevents a division by zero below.
    if (r.valid == 0)
        return r;

    CValueStats s;
    s.min = lo;
    s.max = hi;
    const long double mean = sum / static_cast<long double>(r.valid);
    s.mean = static_cast<double>(mean);
    long double sq = 0;
    if (bKeep) {
        for (double v : values)
            sq += (v - mean) * (v - mean);
        const size_t half = values.size() / 2;
        // A full sort is not needed: this puts the upper middle value at index half, with nothing
        // larger before it. For 4, 1, 3, 2 half is 2 and upper is 3.
        std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(half), values.end());
        const double upper = values[half];
        if (values.size() % 2) {
            s.median = upper;
        } else {
            // For an even count the lower middle is the largest value of the front part, here 2,
            // which makes the median 2.5. That part is not empty, as an even count is at least 2.
            const double lower =
                *std::max_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(half));
            s.median = static_cast<double>((static_cast<long double>(lower) + upper) / 2);
        }
    } else {
        // A second pass over the image for the deviation; no median without the values.
        for (int64_t k = line; k < line + lines; ++k) {
            // This pass must skip the same special values as the first one, because the sum is
            // divided by the count found there.
            src.ReadLine(band, k - 1, sample - 1, samples, row.data());
            for (double v : row)
                if (!src.IsSpecial(v))
                    sq += (v - mean) * (v - mean);
        }
    }
    s.std = static_cast<double>(std::sqrt(sq / static_cast<long double>(r.valid)));
    r.stored = s;
    if (src.IsScaled())
        r.scaled = ScaledStats(s, src.GetFactor(), src.GetOffset());
    return r;
}

std::string MeasureNumber(double value, bool bInteger) {
    if (std::isnan(value))
        return "NaN";
    char text[48];
    // Whole numbers are printed in full, as the shortest form may use an exponent: 100000 would
    // become 1e+05. The limit of 1e18 keeps the text well within the buffer.
    if (bInteger && std::fabs(value) < 1e18 && value == std::trunc(value)) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // The shortest text that reads back as the same double.
    const auto r = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the end comes from the returned pointer.
    return std::string(text, r.ptr);
}

namespace {
std::string Field(const std::optional<double>& value, bool bInteger) {
    return value ? MeasureNumber(*value, bInteger) : std::string();
}
} // namespace

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    // A quote inside the field is doubled: a"b becomes "a""b".
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string SpectrumCsv(const CSpectrum& s, bool bInteger) {
    // A box's value is a mean, so it is written as a real number even when the image holds
    // integers.
    const bool bBox = s.boxLines > 1 || s.boxSamples > 1;
    std::string out = "band,wavelength,unit,value,sigma,n,scaled,scaled_sigma,special\n";
    for (const CSpectrumPoint& p : s.bands)
        out += std::to_string(p.band) + "," + Field(p.wavelength, false) + "," + CsvField(p.unit) + "," +
               Field(p.value, bInteger && !bBox) + "," + Field(p.sigma, false) + "," + std::to_string(p.n) +
               "," + Field(p.scaled, false) + "," + Field(p.scaledSigma, false) + "," + CsvField(p.special) +
               "\n";
    return out;
}

std::string ProfileCsv(const std::vector<CProfilePoint>& points, bool bInteger) {
    std::string out = "line,sample,distance_px,distance_m,value,scaled,special\n";
    for (const CProfilePoint& p : points)
        out += std::to_string(p.line) + "," + std::to_string(p.sample) + "," +
               MeasureNumber(p.distancePx, false) + "," + Field(p.distanceM, false) + "," +
               Field(p.value, bInteger) + "," + Field(p.scaled, false) + "," + CsvField(p.special) + "\n";
    return out;
}

std::string StatsCsv(const CRegionStats& r, bool bInteger) {
    const std::optional<CValueStats>& s = r.stored;
    const std::optional<CValueStats>& p = r.scaled;
    // The integer format applies to the stored column alone; scaled values are always written as
    // reals.
    auto row = [](const char* name, const std::optional<double>& a, const std::optional<double>& b,
                  bool bInt) {
        return std::string(name) + "," + Field(a, bInt) + "," + Field(b, false) + "\n";
    };
    // The median is not fetched through pick, since it is already optional and may be missing
    // while the other statistics exist.
    auto pick = [](const std::optional<CValueStats>& v, double CValueStats::*m) {
        return v ? std::optional<double>((*v).*m) : std::nullopt;
    };
    std::string out = "statistic,stored,scaled\n";
    out += row("min", pick(s, &CValueStats::min), pick(p, &CValueStats::min), bInteger);
    out += row("max", pick(s, &CValueStats::max), pick(p, &CValueStats::max), bInteger);
    out += row("mean", pick(s, &CValueStats::mean), pick(p, &CValueStats::mean), false);
    out += row("std", pick(s, &CValueStats::std), pick(p, &CValueStats::std), false);
    out += row("median", s ? s->median : std::nullopt, p ? p->median : std::nullopt, false);
    // Counts have no scaled counterpart; the trailing comma leaves that third column empty.
    out += "valid," + std::to_string(r.valid) + ",\n";
    for (const auto& [name, count] : r.specials)
        out += CsvField(name) + "," + std::to_string(count) + ",\n";
    return out;
}
