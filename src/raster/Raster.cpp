/*
 * Reads image samples from a data file into memory, band by band, and maps them to display levels.
 * ReadRaster picks a reading path from the layout; all paths decode through DecodeSamples, so
 * bands hold packed samples in native byte order. Each band records how many leading lines were
 * read whole, and the rest count as missing. For 16-bit display a value is masked, tested against
 * special constants and limits, then scaled over a range; 8- and 16-bit integers use a table by
 * bit pattern. CDisplayMapper works on a raster, CValueMapper on loose buffers, by the same rules.
 */
#include "raster/Raster.h"

#include "platform/File.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Copies the bytes instead of casting the pointer, since a sample inside a file record may lie at
// an address not aligned for its type.
template <class T> T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class U> U ByteSwap(U v) {
    if constexpr (sizeof(U) == 1)
        return v;
    else if constexpr (sizeof(U) == 2)
        return U(__builtin_bswap16(v));
    else if constexpr (sizeof(U) == 4)
        return U(__builtin_bswap32(v));
    else
        return U(__builtin_bswap64(v));
}

// Copies count samples of W bytes, src step bytes apart, to packed dst, swapping when asked.
// dst may equal src when step == W (decoding in place).
template <class U>
void CopySamples(const uint8_t* src, uint64_t step, uint8_t* dst, uint64_t count, bool swap) {
    if (!swap) {
        // Packed samples in native order need one block move, or nothing at all when they are
        // decoded in place.
        if (step == sizeof(U)) {
            if (src != dst)
                std::memmove(dst, src, count * sizeof(U));
            return;
        }
        for (uint64_t i = 0; i < count; ++i)
            std::memcpy(dst + i * sizeof(U), src + i * step, sizeof(U));
        return;
    }
    for (uint64_t i = 0; i < count; ++i) {
        // The sample is loaded whole before its place is written, which is what makes decoding in
        // place work.
        const U v = ByteSwap(Load<U>(src + i * step));
        std::memcpy(dst + i * sizeof(U), &v, sizeof(U));
    }
}

// A VAX float's 16-bit words are little-endian, the most significant word first.
uint32_t VaxLogical32(const uint8_t* p) {
    // The file bytes 80 40 00 00 give 0x40800000, which VaxFToFloat turns into 1.0.
    return uint32_t(p[1]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 8 | uint32_t(p[2]);
}
uint64_t VaxLogical64(const uint8_t* p) {
    // Both halves have the same word order, with the more significant half first.
    return uint64_t(VaxLogical32(p)) << 32 | uint64_t(VaxLogical32(p + 4));
}

// Calls fn with the band's values as their C++ type.
template <class F> void VisitBand(ESampleType type, const uint8_t* data, F&& fn) {
    // The body of fn is compiled once per sample type. The data must be in native byte order and
    // aligned for the type, because fn reads it through a typed pointer.
    switch (type) {
    case ESampleType::UInt8:
        fn(reinterpret_cast<const uint8_t*>(data));
        break;
    case ESampleType::Int8:
        fn(reinterpret_cast<const int8_t*>(data));
        break;
    case ESampleType::UInt16:
        fn(reinterpret_cast<const uint16_t*>(data));
        break;
    case ESampleType::Int16:
        fn(reinterpret_cast<const int16_t*>(data));
        break;
    case ESampleType::UInt32:
        fn(reinterpret_cast<const uint32_t*>(data));
        break;
    case ESampleType::Int32:
        fn(reinterpret_cast<const int32_t*>(data));
        break;
    case ESampleType::UInt64:
        fn(reinterpret_cast<const uint64_t*>(data));
        break;
    case ESampleType::Int64:
        fn(reinterpret_cast<const int64_t*>(data));
        break;
    case ESampleType::Float32:
        fn(reinterpret_cast<const float*>(data));
        break;
    case ESampleType::Float64:
        fn(reinterpret_cast<const double*>(data));
        break;
    }
}

// The value with the bit mask applied: the masked bits read in the type's width (sign kept).
template <class T> double Masked(T v, uint64_t mask) {
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        // Works on the unsigned type so that the mask acts on plain bits, then reads them back as
        // T. An Int16 of -1 gives 4095 under mask 0x0FFF, but -32767 under 0x8001, which keeps the
        // sign bit.
        const U bits = U(U(v) & U(mask));
        return double(T(bits));
    } else {
        (void)mask;
        return double(v);
    }
}

// The tests of IsSpecial in a form the per-band loops can inline; the constants and limits as the
// sample type holds them.
struct SpecialTest {
    std::vector<double> special;
    double lo, hi;
    bool operator()(double v) const {
        // NaN and the infinities count as special whatever the layout says, so a range is never
        // built from them and no scaling sees them. Values equal to a limit are valid.
        if (!std::isfinite(v) || v < lo || v > hi)
            return true;
        for (double s : special)
            if (v == s)
                return true;
        return false;
    }
};

SpecialTest MakeSpecialTest(const RasterLayout& l) {
    // Limits and constants are converted to the sample type so that comparisons match: a Float32
    // sample of 0.1, widened to double, does not equal the double 0.1. An absent limit enters as
    // an infinity.
    SpecialTest t{{},
                  InSampleType(l.m_fValidMin.value_or(-std::numeric_limits<double>::infinity()), l.m_eType),
                  InSampleType(l.m_fValidMax.value_or(std::numeric_limits<double>::infinity()), l.m_eType)};
    for (double s : l.m_vecSpecial)
        t.special.push_back(InSampleType(s, l.m_eType));
    return t;
}

// The mask counts only for integers, and only when it leaves out some bit of the type.
std::optional<uint64_t> EffectiveMask(const RasterLayout& l) {
    if (!l.m_nBitMask || !IsIntegerType(l.m_eType))
        return std::nullopt;
    const int bits = SampleBytes(l.m_eType) * 8;
    // Shifting a 64-bit one by 64 is undefined, so 64-bit types get their full mask directly. For
    // UInt8, all is 0xFF: a layout mask of 0xFFFF leaves out nothing and is dropped, while 0x0F is
    // kept.
    const uint64_t all = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    if ((*l.m_nBitMask & all) == all)
        return std::nullopt;
    return *l.m_nBitMask & all;
}

} // namespace

float VaxFToFloat(uint32_t bits) {
    const uint32_t s = bits >> 31, e = (bits >> 23) & 0xFF, f = bits & 0x7FFFFF;
    if (e == 0)
        return s ? std::numeric_limits<float>::quiet_NaN() : 0.0f; // reserved operand, or zero
    // The stored fraction has a hidden leading one, and the value is 0.1f in binary times 2^(e -
    // 128); taking the 24 bits as an integer moves the exponent to e - 152. For e = 129 and f = 0
    // that is 2^23 * 2^-23 = 1. Exponents 1 and 2 land among float's subnormals, where the last
    // bits may round.
    const double v = std::ldexp(double(0x800000u + f), int(e) - 152);
    return float(s ? -v : v);
}

double VaxDToDouble(uint64_t bits) {
    const uint64_t s = bits >> 63, e = (bits >> 55) & 0xFF, f = bits & ((uint64_t(1) << 55) - 1);
    if (e == 0)
        return s ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    // As for F, with 55 stored fraction bits: e = 129 and f = 0 give 2^55 * 2^-55 = 1. The 56
    // significant bits are rounded to the 53 a double holds.
    const double v = std::ldexp(double((uint64_t(1) << 55) + f), int(e) - 184);
    return s ? -v : v;
}

void DecodeSamples(const uint8_t* src, uint64_t step, uint8_t* dst, uint64_t count, ESampleType type,
                   EByteOrder order) {
    // Samples lie step bytes apart in src and come out packed in dst. The two may be the same
    // buffer when step equals the sample width, as ReadRaster uses it for plain band-sequential
    // files.
    const int width = SampleBytes(type);
    if (order == EByteOrder::Vax && !IsIntegerType(type)) {
        for (uint64_t i = 0; i < count; ++i) {
            if (width == 4) {
                const float v = VaxFToFloat(VaxLogical32(src + i * step));
                std::memcpy(dst + i * 4, &v, 4);
            } else {
                const double v = VaxDToDouble(VaxLogical64(src + i * step));
                std::memcpy(dst + i * 8, &v, 8);
            }
        }
        return;
    }
    // VAX integers are little-endian.
    const bool little = order != EByteOrder::Msb;
    // Swaps when the file's order and the machine's differ: Msb data on a little-endian machine
    // gives false != true, so it is swapped.
    const bool swap = little != (std::endian::native == std::endian::little);
    switch (width) {
    case 1:
        CopySamples<uint8_t>(src, step, dst, count, false);
        break;
    case 2:
        CopySamples<uint16_t>(src, step, dst, count, swap);
        break;
    case 4:
        CopySamples<uint32_t>(src, step, dst, count, swap);
        break;
    default:
        CopySamples<uint64_t>(src, step, dst, count, swap);
        break;
    }
}

CRaster::CRaster(const RasterLayout& layout) : m_layout(layout) {
    // Checked before the sizes are multiplied and memory is allocated; a layout that fails throws
    // and no raster exists.
    if (const std::string problem = CheckRasterLayout(layout); !problem.empty())
        throw CRasterError(problem);
    m_values.Allocate(BandValues() * uint64_t(layout.m_nBands) * uint64_t(SampleBytes(layout.m_eType)));
    // A new raster counts as complete. ReadRaster sets the counts back to 0 and raises them as
    // lines arrive.
    m_vecLinesPresent.assign(size_t(layout.m_nBands), layout.m_nLines);
}

uint8_t* CRaster::BandData(int64_t band) {
    // Bands lie one after the other without gaps, counted from 0. With 5,000 two-byte values per
    // band, band 2 starts at byte 20,000.
    return m_values.Data() + uint64_t(band) * BandValues() * uint64_t(SampleBytes(m_layout.m_eType));
}
const uint8_t* CRaster::BandData(int64_t band) const {
    return m_values.Data() + uint64_t(band) * BandValues() * uint64_t(SampleBytes(m_layout.m_eType));
}

double CRaster::Value(int64_t band, uint64_t i) const {
    double out = 0;
    // The stored value without the bit mask; DisplayValue applies it. A 64-bit integer beyond 2^53
    // may round in the conversion to double.
    VisitBand(m_layout.m_eType, BandData(band), [&](auto* p) { out = double(p[i]); });
    return out;
}

double CRaster::DisplayValue(int64_t band, uint64_t i) const {
    const auto mask = EffectiveMask(m_layout);
    double out = 0;
    VisitBand(m_layout.m_eType, BandData(band),
              [&](auto* p) { out = mask ? Masked(p[i], *mask) : double(p[i]); });
    return out;
}

bool CRaster::IsSpecial(double v) const {
    // Expects a value as DisplayValue gives it, with the mask applied. The test is built anew on
    // each call, so loops over samples make one SpecialTest and keep it.
    return MakeSpecialTest(m_layout)(v);
}

namespace {

// 8- and 16-bit integers have few enough bit patterns to work each out once.
bool HasPatternTable(ESampleType type) {
    // The limit keeps tables at 256 or 65,536 entries; one for 32-bit samples would need over four
    // billion.
    return IsIntegerType(type) && SampleBytes(type) <= 2;
}

template <class T> double PatternValue(uint32_t pattern, const std::optional<uint64_t>& mask) {
    using U = std::make_unsigned_t<T>;
    // The pattern is the sample's bits, not its value: 0xFF read as int8_t is -1.
    const T v = T(U(pattern));
    return mask ? Masked(v, *mask) : double(v);
}

double PatternValue(ESampleType type, uint32_t pattern, const std::optional<uint64_t>& mask) {
    switch (type) {
    case ESampleType::UInt8:
        return PatternValue<uint8_t>(pattern, mask);
    case ESampleType::Int8:
        return PatternValue<int8_t>(pattern, mask);
    case ESampleType::UInt16:
        return PatternValue<uint16_t>(pattern, mask);
    // Stands for Int16. Callers must have made sure through HasPatternTable that the type is one
    // of the four, since any other would be misread here.
    default:
        return PatternValue<int16_t>(pattern, mask);
    }
}

uint32_t PatternAt(const uint8_t* data, int width, uint64_t i) {
    if (width == 1)
        return data[i];
    // Reads the two bytes in native order, so the result is the same pattern that PatternValue
    // turns back into a value.
    uint16_t v;
    std::memcpy(&v, data + 2 * i, 2);
    return v;
}

} // namespace

std::optional<RasterRange> CRaster::ValidRange(int64_t band) const {
    const auto mask = EffectiveMask(m_layout);
    const SpecialTest special = MakeSpecialTest(m_layout);
    const uint64_t n = PresentValues(band); // missing lines hold no value
    // The bounds start the wrong way round, so the first valid value sets both, and lo > hi at the
    // end means that there was none.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    if (HasPatternTable(m_layout.m_eType)) {
        // Which bit patterns occur, then the range of the valid ones among them.
        const int width = SampleBytes(m_layout.m_eType);
        std::vector<uint8_t> seen(size_t(1) << (8 * width), 0);
        const uint8_t* data = BandData(band);
        for (uint64_t i = 0; i < n; ++i)
            seen[PatternAt(data, width, i)] = 1;
        for (uint32_t u = 0; u < seen.size(); ++u) {
            if (!seen[u])
                continue;
            // Masking and the special test run once per pattern that occurs, not once per sample,
            // which is the gain on large bands.
            const double v = PatternValue(m_layout.m_eType, u, mask);
            if (special(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    } else {
        VisitBand(m_layout.m_eType, BandData(band), [&](auto* p) {
            for (uint64_t i = 0; i < n; ++i) {
                const double v = mask ? Masked(p[i], *mask) : double(p[i]);
                if (special(v))
                    continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        });
    }
    // No lines present, or nothing but special values: the caller gets no range instead of a
    // made-up one.
    if (lo > hi)
        return std::nullopt;
    return RasterRange{lo, hi};
}

CDisplayMapper::CDisplayMapper(const CRaster& raster, int64_t band) : m_raster(raster), m_nBand(band) {
    if (!HasPatternTable(raster.GetType())) {
        // Wider types leave m_vecPatterns and m_vecTable empty; Line and CountHistogram take the
        // empty table as the sign to work value by value.
        m_range = raster.ValidRange(band);
        return;
    }
    // One pass counts the bit patterns; the range and the histogram follow from the counts.
    const int width = SampleBytes(raster.GetType());
    m_vecPatterns.assign(size_t(1) << (8 * width), 0);
    const uint8_t* data = raster.BandData(band);
    const uint64_t n = raster.PresentValues(band); // missing lines hold no value
    if (width == 1) {
        for (uint64_t i = 0; i < n; ++i)
            ++m_vecPatterns[data[i]];
    } else {
        // Two interleaved counts, so that equal neighbours do not wait on each other.
        std::vector<uint32_t> odd(m_vecPatterns.size(), 0);
        uint64_t i = 0;
        // Even positions count into m_vecPatterns and odd ones into odd. With five values the loop
        // handles 0 to 3 and the test below it picks up value 4.
        for (; i + 1 < n; i += 2) {
            ++m_vecPatterns[PatternAt(data, 2, i)];
            ++odd[PatternAt(data, 2, i + 1)];
        }
        if (i < n)
            ++m_vecPatterns[PatternAt(data, 2, i)];
        for (size_t u = 0; u < odd.size(); ++u)
            m_vecPatterns[u] += odd[u];
    }
    const auto mask = EffectiveMask(raster.GetLayout());
    const SpecialTest special = MakeSpecialTest(raster.GetLayout());
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (uint32_t u = 0; u < m_vecPatterns.size(); ++u) {
        if (!m_vecPatterns[u])
            continue;
        const double v = PatternValue(raster.GetType(), u, mask);
        if (special(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Without a valid value m_range stays unset, and Sample then answers 0.
    if (lo <= hi)
        m_range = RasterRange{lo, hi};
    // Must come after m_range is set, because the entries are computed by Sample, which reads it.
    BuildTable();
}

CDisplayMapper::CDisplayMapper(const CRaster& raster, int64_t band, const std::optional<RasterRange>& range)
    : m_raster(raster), m_nBand(band), m_range(range) {
    // With the range given no patterns are counted, so m_vecPatterns stays empty and
    // CountHistogram has to scan the band.
    if (HasPatternTable(raster.GetType()))
        BuildTable();
}

void CDisplayMapper::BuildTable() {
    const auto mask = EffectiveMask(m_raster.GetLayout());
    const SpecialTest special = MakeSpecialTest(m_raster.GetLayout());
    m_vecTable.resize(size_t(1) << (8 * SampleBytes(m_raster.GetType())));
    for (uint32_t u = 0; u < m_vecTable.size(); ++u) {
        const double v = PatternValue(m_raster.GetType(), u, mask);
        // Special patterns get a marker of their own instead of 0, since 0 is also the level of
        // the range's lowest value and must still be counted.
        m_vecTable[u] = special(v) ? kSpecial : Sample(v);
    }
}

uint32_t CDisplayMapper::Sample(double v) const {
    // Without a range, or with one of zero width, the division below has no meaning, so a band of
    // one constant value maps to 0 throughout.
    if (!m_range || m_range->m_fHi == m_range->m_fLo)
        return 0;
    // The table holds every bit pattern, also those outside the band's range that no value has.
    const double s = std::trunc((v - m_range->m_fLo) * 65535.0 / (m_range->m_fHi - m_range->m_fLo) + 0.5);
    // Over a range of 10 to 20, 15 becomes 32767.5 + 0.5 = 32768, and 30 becomes 131070 and is
    // held at 65535. The clamp has to come before the cast, because converting an out-of-range
    // double to an integer is undefined.
    return uint16_t(std::clamp(s, 0.0, 65535.0));
}

void CDisplayMapper::Line(int64_t line, uint16_t* out, uint32_t* pCounts) const {
    // out must have room for one value per sample. pCounts, when given, points to 256 bins that
    // are added to, not cleared, so a caller can sum over lines.
    const uint64_t n = uint64_t(m_raster.GetSamples());
    const uint64_t first = uint64_t(line) * n;
    // A missing line is drawn as 0 and adds nothing to the counts, so it does not show up as dark
    // pixels in the histogram.
    if (m_raster.IsMissingLine(m_nBand, line)) {
        std::fill(out, out + n, uint16_t(0));
        return;
    }
    if (!m_vecTable.empty()) {
        const uint32_t* table = m_vecTable.data();
        const int width = SampleBytes(m_raster.GetType());
        const uint8_t* data = m_raster.BandData(m_nBand) + first * uint64_t(width);
        if (width == 1) {
            for (uint64_t i = 0; i < n; ++i)
                out[i] = uint16_t(table[data[i]]); // kSpecial keeps 0 in its low 16 bits
        } else {
            for (uint64_t i = 0; i < n; ++i)
                out[i] = uint16_t(table[PatternAt(data, 2, i)]);
        }
        // Tests the table entry and not out[i], where a special value and the lowest level both
        // read 0. The upper byte picks the bin: level 32768 goes to bin 128.
        if (pCounts)
            for (uint64_t i = 0; i < n; ++i)
                if (const uint32_t t = table[PatternAt(data, width, i)]; t != kSpecial)
                    ++pCounts[t >> 8];
        return;
    }
    const auto mask = EffectiveMask(m_raster.GetLayout());
    const SpecialTest special = MakeSpecialTest(m_raster.GetLayout());
    VisitBand(m_raster.GetType(), m_raster.BandData(m_nBand), [&](auto* p) {
        // p arrives pointing at the start of the band and is moved to the line in samples, not
        // bytes, as it already has the sample type.
        p += first;
        for (uint64_t i = 0; i < n; ++i) {
            const double v = mask ? Masked(p[i], *mask) : double(p[i]);
            if (special(v)) {
                out[i] = 0;
                continue;
            }
            out[i] = uint16_t(Sample(v));
            if (pCounts)
                ++pCounts[out[i] >> 8];
        }
    });
}

// Gives the same counts as calling Line with pCounts on each line, without producing pixels. It
// adds to the 256 bins and does not clear them.
void CDisplayMapper::CountHistogram(uint32_t* pCounts) const {
    if (!m_vecTable.empty()) {
        // The mapper was made with a given range, so nothing has been counted yet and the present
        // samples are looked up one by one.
        if (m_vecPatterns.empty()) {
            const int width = SampleBytes(m_raster.GetType());
            const uint8_t* data = m_raster.BandData(m_nBand);
            for (uint64_t i = 0; i < m_raster.PresentValues(m_nBand); ++i)
                if (const uint32_t t = m_vecTable[PatternAt(data, width, i)]; t != kSpecial)
                    ++pCounts[t >> 8];
            return;
        }
        // The constructor's counts already cover the band, so this walks at most 65,536 patterns
        // and does not touch the samples again.
        for (size_t u = 0; u < m_vecTable.size(); ++u)
            if (m_vecTable[u] != kSpecial)
                pCounts[m_vecTable[u] >> 8] += uint32_t(m_vecPatterns[u]);
        return;
    }
    const auto mask = EffectiveMask(m_raster.GetLayout());
    const SpecialTest special = MakeSpecialTest(m_raster.GetLayout());
    const uint64_t n = m_raster.PresentValues(m_nBand);
    VisitBand(m_raster.GetType(), m_raster.BandData(m_nBand), [&](auto* p) {
        for (uint64_t i = 0; i < n; ++i) {
            const double v = mask ? Masked(p[i], *mask) : double(p[i]);
            if (!special(v))
                ++pCounts[Sample(v) >> 8];
        }
    });
}

void NormalizeLine(const CRaster& raster, int64_t band, int64_t line, const std::optional<RasterRange>& range,
                   uint16_t* out, uint32_t* pCounts) {
    // Builds a whole mapper, with its table for small integers, for a single line. For many lines
    // keep one CDisplayMapper, as NormalizeBand does.
    CDisplayMapper(raster, band, range).Line(line, out, pCounts);
}

void DisplayLine8(const CRaster& raster, int64_t band, int64_t line, uint8_t* out, uint32_t* pCounts) {
    const uint64_t n = uint64_t(raster.GetSamples());
    const auto mask = EffectiveMask(raster.GetLayout());
    const SpecialTest special = MakeSpecialTest(raster.GetLayout());
    // The offset has no sample width in it, so this is for types of one byte per sample; the bytes
    // are taken as unsigned.
    const uint8_t* p = raster.BandData(band) + uint64_t(line) * n;
    if (raster.IsMissingLine(band, line)) {
        std::memset(out, 0, size_t(n));
        return;
    }
    for (uint64_t i = 0; i < n; ++i) {
        // The value is used as the level itself, with no scaling over a range.
        const uint8_t v = mask ? uint8_t(p[i] & *mask) : p[i];
        out[i] = v;
        // Special values stay visible in out and are left out of the counts alone, unlike in
        // CDisplayMapper::Line, which writes 0 for them.
        if (pCounts && !special(double(v)))
            ++pCounts[v];
    }
}

std::vector<uint16_t> NormalizeBand(const CRaster& raster, int64_t band,
                                    const std::optional<RasterRange>& range) {
    const uint64_t n = uint64_t(raster.GetSamples());
    std::vector<uint16_t> out(raster.BandValues(), 0);
    // One mapper serves all lines, so the table is built once per band.
    const CDisplayMapper mapper(raster, band, range);
    for (int64_t l = 0; l < raster.GetLines(); ++l)
        mapper.Line(l, out.data() + uint64_t(l) * n);
    return out;
}

CValueMapper::CValueMapper(const RasterLayout& layout, const std::optional<RasterRange>& range)
    : m_layout(layout), m_range(range) {
    // Leaves the table empty for wider types, which sends Map down its value-by-value path.
    if (!HasPatternTable(layout.m_eType))
        return;
    const auto mask = EffectiveMask(layout);
    const SpecialTest special = MakeSpecialTest(layout);
    m_vecTable.resize(size_t(1) << (8 * SampleBytes(layout.m_eType)));
    for (uint32_t u = 0; u < m_vecTable.size(); ++u) {
        const double v = PatternValue(layout.m_eType, u, mask);
        m_vecTable[u] = special(v) ? kSpecial : Sample(v);
    }
}

uint32_t CValueMapper::Sample(double v) const {
    if (!m_range || m_range->m_fHi == m_range->m_fLo)
        return 0;
    // Must stay equal to the formula in CDisplayMapper::Sample, or the same value would show
    // differently depending on which mapper handled it.
    const double s = std::trunc((v - m_range->m_fLo) * 65535.0 / (m_range->m_fHi - m_range->m_fLo) + 0.5);
    return uint16_t(std::clamp(s, 0.0, 65535.0));
}

// values holds n decoded samples in native order. This class knows nothing of missing lines, so
// the caller passes samples that were really read.
void CValueMapper::Map(const uint8_t* values, uint64_t n, uint16_t* out, uint32_t* pCounts) const {
    if (!m_vecTable.empty()) {
        const int width = SampleBytes(m_layout.m_eType);
        for (uint64_t i = 0; i < n; ++i) {
            const uint32_t t = m_vecTable[PatternAt(values, width, i)];
            // The cast drops the marker's high bits, so a special value is written as 0; the test
            // below uses the full entry to keep it out of the counts.
            out[i] = uint16_t(t);
            if (pCounts && t != kSpecial)
                ++pCounts[t >> 8];
        }
        return;
    }
    const auto mask = EffectiveMask(m_layout);
    const SpecialTest special = MakeSpecialTest(m_layout);
    VisitBand(m_layout.m_eType, values, [&](auto* p) {
        for (uint64_t i = 0; i < n; ++i) {
            const double v = mask ? Masked(p[i], *mask) : double(p[i]);
            if (special(v)) {
                out[i] = 0;
                continue;
            }
            out[i] = uint16_t(Sample(v));
            if (pCounts)
                ++pCounts[out[i] >> 8];
        }
    });
}

void CValueMapper::CountPatterns(const std::vector<uint64_t>& patterns, uint64_t* pCounts) const {
    // Turns counts from CountBitPatterns into the 256-bin histogram. With a type that has no table
    // the loop does not run and pCounts is left unchanged.
    for (size_t u = 0; u < m_vecTable.size() && u < patterns.size(); ++u)
        if (m_vecTable[u] != kSpecial)
            pCounts[m_vecTable[u] >> 8] += patterns[u];
}

bool CValueMapper::HasPatternTable(ESampleType type) {
    // The leading colons reach the function at file level; without them the method would call
    // itself.
    return ::HasPatternTable(type);
}

void CValueMapper::CountBitPatterns(ESampleType type, const uint8_t* values, uint64_t n,
                                    std::vector<uint64_t>& patterns) {
    const int width = SampleBytes(type);
    // Growing the vector zeroes new entries and keeps old counts, so a band can be counted piece
    // by piece into the same vector. The type must be an 8- or 16-bit integer and stay the same
    // between calls.
    patterns.resize(size_t(1) << (8 * width), 0);
    if (width == 1) {
        for (uint64_t i = 0; i < n; ++i)
            ++patterns[values[i]];
        return;
    }
    for (uint64_t i = 0; i < n; ++i)
        ++patterns[PatternAt(values, 2, i)];
}

// Finds the range from counts alone, so one pass over the samples serves both the range and,
// through CountPatterns, the histogram. It answers none when no valid pattern was counted, also
// for an empty vector.
std::optional<RasterRange> CValueMapper::RangeOfPatterns(const RasterLayout& layout,
                                                         const std::vector<uint64_t>& patterns) {
    const auto mask = EffectiveMask(layout);
    const SpecialTest special = MakeSpecialTest(layout);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (uint32_t u = 0; u < patterns.size(); ++u) {
        if (!patterns[u])
            continue;
        const double v = PatternValue(layout.m_eType, u, mask);
        if (special(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (lo > hi)
        return std::nullopt;
    return RasterRange{lo, hi};
}

void CValueMapper::ExtendRange(const RasterLayout& layout, const uint8_t* values, uint64_t n, double& lo,
                               double& hi) {
    const auto mask = EffectiveMask(layout);
    const SpecialTest special = MakeSpecialTest(layout);
    // lo and hi carry over between calls, so a band can be taken in pieces in whatever order.
    // Start them at plus and minus infinity; if lo is still above hi at the end, no valid value
    // was met.
    VisitBand(layout.m_eType, values, [&](auto* p) {
        for (uint64_t i = 0; i < n; ++i) {
            const double v = mask ? Masked(p[i], *mask) : double(p[i]);
            if (special(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    });
}

double CValueMapper::DisplayValueOf(const RasterLayout& layout, const uint8_t* value) {
    const auto mask = EffectiveMask(layout);
    double out = 0;
    // value points at one decoded sample in native order, not at the bytes as the file holds them.
    VisitBand(layout.m_eType, value, [&](auto* p) { out = mask ? Masked(p[0], *mask) : double(p[0]); });
    return out;
}

bool CValueMapper::IsSpecialValue(const RasterLayout& layout, double displayValue) {
    // Takes the masked value that DisplayValueOf returns; a raw one could fail to match a special
    // constant.
    return MakeSpecialTest(layout)(displayValue);
}

void DisplayValues8(const RasterLayout& layout, const uint8_t* values, uint64_t n, uint8_t* out,
                    uint32_t* pCounts) {
    // The buffer counterpart of DisplayLine8, with the same rules: bytes taken as unsigned,
    // masked, unscaled, with special values kept in out but not counted.
    const auto mask = EffectiveMask(layout);
    const SpecialTest special = MakeSpecialTest(layout);
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t v = mask ? uint8_t(values[i] & *mask) : values[i];
        out[i] = v;
        if (pCounts && !special(double(v)))
            ++pCounts[v];
    }
}

double LevelToValue(const RasterLayout& layout, const RasterRange& range, int level) {
    // Level 0 gives the range's low end and 255 its high end. Over 10 to 265, level 100 gives 10 +
    // 100 * 255 / 255 = 110.
    const double v = range.m_fLo + level * (range.m_fHi - range.m_fLo) / 255.0;
    // The factor comes before the offset: 110 with factor 0.5 and offset 3 becomes 58. When absent
    // they count as 1 and 0 and change nothing.
    return v * layout.m_fScalingFactor.value_or(1.0) + layout.m_fOffsetValue.value_or(0.0);
}

namespace {

// Up to n bytes at pos; fewer at the end of the file.
size_t ReadAt(std::FILE* fp, uint64_t pos, uint8_t* dst, size_t n) {
    // fseek takes a long, so a position beyond its maximum is refused before the cast. The caller
    // sees 0 bytes, the same as at the end of the file.
    if (pos > uint64_t(std::numeric_limits<long>::max()) || std::fseek(fp, long(pos), SEEK_SET) != 0)
        return 0;
    size_t got = 0;
    // Goes on after a short read and stops when a read yields nothing, which means end of file or
    // an error.
    while (got < n) {
        const size_t k = std::fread(dst + got, 1, n - got, fp);
        if (k == 0)
            break;
        got += k;
    }
    return got;
}

// Tiled storage: one row of tiles at a time (the row's tiles lie one after the other), each tile's
// lines copied to their place; the padding past the image's right and bottom edges is dropped.
void ReadTiles(const RasterLayout& layout, CRaster& raster, std::FILE* fp, uint64_t fileSize) {
    const uint64_t width = uint64_t(SampleBytes(layout.m_eType));
    const int64_t ts = layout.m_tiling->m_nSamples, tl = layout.m_tiling->m_nLines;
    const int64_t across = layout.TilesAcross(), down = layout.TilesDown();
    const uint64_t ns = uint64_t(layout.m_nSamples);
    const uint64_t tileBytes = layout.TileBytes();
    const uint64_t rowBytes = tileBytes * uint64_t(across);
    // A row of tiles larger than the buffer is read tile by tile.
    const bool byRow = rowBytes <= (uint64_t(64) << 20);
    // With tiles of 131,072 bytes, 40 across make 5,242,880 bytes, under the 64 MiB limit, so the
    // row is read at once. Otherwise the buffer holds one tile.
    std::vector<uint8_t> buffer(size_t(byRow ? rowBytes : tileBytes));
    for (int64_t b = 0; b < layout.m_nBands; ++b) {
        uint8_t* dst = raster.BandData(b);
        // Kept per band: a band that is cut short ends its own loops, and the next band is still
        // tried.
        bool complete = true;
        for (int64_t tr = 0; tr < down && complete; ++tr) {
            // The last row of tiles may reach past the image: with 1,000 lines and tiles of 256,
            // row 3 has 1000 - 768 = 232 lines to copy.
            const int64_t lines = std::min<int64_t>(tl, layout.m_nLines - tr * tl);
            for (int64_t tc = 0; tc < across && complete; ++tc) {
                const uint8_t* tile = nullptr;
                const uint64_t start = layout.TileStart(b, tr, tc);
                if (byRow) {
                    // The whole row is read when its first tile comes up; the other tiles are then
                    // found in the buffer.
                    if (tc == 0) {
                        const size_t got =
                            start < fileSize ? ReadAt(fp, start, buffer.data(), size_t(rowBytes)) : 0;
                        if (got < rowBytes) {
                            // Whole tiles only: the lines of a row are present when every tile of it is.
                            complete = false;
                            break;
                        }
                    }
                    tile = buffer.data() + uint64_t(tc) * tileBytes;
                } else {
                    const size_t got =
                        start < fileSize ? ReadAt(fp, start, buffer.data(), size_t(tileBytes)) : 0;
                    if (got < tileBytes) {
                        complete = false;
                        break;
                    }
                    tile = buffer.data();
                }
                const uint64_t x0 = uint64_t(tc) * uint64_t(ts);
                // Cuts the last tile at the right edge: with 1,000 samples and tiles of 256, tile
                // 3 starts at 768 and gives 232.
                const uint64_t count = std::min<uint64_t>(uint64_t(ts), ns - x0);
                for (int64_t k = 0; k < lines; ++k) {
                    const uint64_t line = uint64_t(tr * tl + k);
                    // The source moves on by the full tile width for each line, even where fewer
                    // samples are taken, because the padding is stored too.
                    DecodeSamples(tile + uint64_t(k) * uint64_t(ts) * width, width,
                                  dst + (line * ns + x0) * width, count, layout.m_eType, layout.m_eOrder);
                }
            }
            // Counted once the whole row of tiles is in. When tiles are read singly, a broken row
            // may have left some samples in the raster, but its lines still count as missing.
            if (complete)
                raster.SetLinesPresent(b, tr * tl + lines);
        }
    }
}

// Storage by explicit steps: a band's whole extent read at once when it is small enough, else line by
// line; each line gathered with its sample step. The lines present are those before the first whose
// last sample lies past the end of the file.
void ReadSteps(const RasterLayout& layout, CRaster& raster, std::FILE* fp, uint64_t fileSize) {
    const uint64_t width = uint64_t(SampleBytes(layout.m_eType));
    const uint64_t ns = uint64_t(layout.m_nSamples), nl = uint64_t(layout.m_nLines);
    const RasterSteps& st = *layout.m_steps;
    // Ends with the last sample, not a full step after it: 100 two-byte samples 4 bytes apart span
    // 99 * 4 + 2 = 398 bytes. Asking for 400 could lose the last line of a file that ends right
    // after it.
    const uint64_t lineSpan = (ns - 1) * st.m_nSample + width;
    const uint64_t bandSpan = (nl - 1) * st.m_nLine + lineSpan;
    const bool whole = bandSpan <= (uint64_t(256) << 20);
    std::vector<uint8_t> buffer(size_t(whole ? bandSpan : lineSpan));
    for (int64_t b = 0; b < layout.m_nBands; ++b) {
        uint8_t* dst = raster.BandData(b);
        const uint64_t first = layout.LineStart(b, 0);
        size_t got = 0;
        if (whole)
            got = first < fileSize ? ReadAt(fp, first, buffer.data(), size_t(bandSpan)) : 0;
        for (uint64_t l = 0; l < nl; ++l) {
            const uint8_t* src = nullptr;
            if (whole) {
                if (l * st.m_nLine + lineSpan > got)
                    break;
                src = buffer.data() + l * st.m_nLine;
            } else {
                const uint64_t start = layout.LineStart(b, int64_t(l));
                if (start >= fileSize || ReadAt(fp, start, buffer.data(), size_t(lineSpan)) < lineSpan)
                    break;
                src = buffer.data();
            }
            DecodeSamples(src, st.m_nSample, dst + l * ns * width, ns, layout.m_eType, layout.m_eOrder);
            raster.SetLinesPresent(b, int64_t(l + 1));
        }
    }
}

} // namespace

CRaster ReadRaster(const RasterLayout& layout) {
    // Throws CRasterError for a layout that fails the check, before the file is opened.
    CRaster raster(layout);
    for (int64_t b = 0; b < layout.m_nBands; ++b)
        raster.SetLinesPresent(b, 0); // counted as they are read
    // Only a regular file, never waited on: a label may point at a FIFO or a device.
    std::string reason;
    const CStdioFile fp = OpenRegularFile(layout.m_strDataFile, &reason);
    if (!fp)
        throw CRasterError("The data file " + layout.m_strDataFile + " cannot be opened" +
                           (reason.empty() ? "" : ": " + reason));
    if (std::fseek(fp.get(), 0, SEEK_END) != 0)
        throw CRasterError("The data file " + layout.m_strDataFile + " cannot be read");
    const long end = std::ftell(fp.get());
    // When ftell fails, the file is treated as empty.
    const uint64_t fileSize = end < 0 ? 0 : uint64_t(end);
    if (const std::string problem = CheckRasterPresence(layout, fileSize); !problem.empty())
        throw CRasterError(problem);

    const uint64_t width = uint64_t(SampleBytes(layout.m_eType));
    const uint64_t ns = uint64_t(layout.m_nSamples), nl = uint64_t(layout.m_nLines);
    const uint64_t nb = uint64_t(layout.m_nBands);
    const uint64_t lineBytes = ns * width;
    auto seek = [&](uint64_t pos) {
        // Refuses positions a long cannot hold. The callers take a failed seek as data that is not
        // there, not as an error.
        if (pos > uint64_t(std::numeric_limits<long>::max()) ||
            std::fseek(fp.get(), long(pos), SEEK_SET) != 0)
            return false;
        return true;
    };

    // Tiling comes first when a layout has both. Each of the two functions sets the counts of
    // lines present itself.
    if (layout.m_tiling || layout.m_steps) {
        if (layout.m_tiling)
            ReadTiles(layout, raster, fp.get(), fileSize);
        else
            ReadSteps(layout, raster, fp.get(), fileSize);
        return raster;
    }

    // Band-sequential without frames: each band is one block of the file, read in place.
    if ((layout.m_eStorage == EBandStorage::Bsq || nb == 1) && layout.m_nLinePrefix == 0 &&
        layout.m_nLineSuffix == 0 && layout.m_nPixelRecord == 0) {
        for (uint64_t b = 0; b < nb; ++b) {
            uint8_t* dst = raster.BandData(int64_t(b));
            const uint64_t start = layout.LineStart(int64_t(b), 0);
            uint64_t got = 0;
            if (start < fileSize && seek(start)) {
                const uint64_t want = nl * lineBytes;
                while (got < want) {
                    // Reads at most 64 MiB per call, straight into the band's own memory, so no
                    // second buffer is needed.
                    const size_t n =
                        std::fread(dst + got, 1, size_t(std::min<uint64_t>(want - got, 1 << 26)), fp.get());
                    if (n == 0)
                        break;
                    got += n;
                }
            }
            // Only whole lines count: with 200-byte lines, 1,050 bytes make 5 lines, and the 50
            // bytes left over are cleared below so that no undecoded samples stay behind.
            const uint64_t lines = got / lineBytes;
            std::memset(dst + lines * lineBytes, 0, size_t(got - lines * lineBytes));
            // Source and destination are the same buffer, which DecodeSamples allows here because
            // the step equals the sample width.
            DecodeSamples(dst, width, dst, lines * ns, layout.m_eType, layout.m_eOrder);
            raster.SetLinesPresent(int64_t(b), int64_t(lines));
        }
        return raster;
    }

    // Otherwise the file is read in runs of whole units (one band's line record for BSQ, the line
    // record of every band otherwise) and each band's samples are gathered from them.
    const bool bsq = layout.m_eStorage == EBandStorage::Bsq;
    const uint64_t unit = layout.LineStride();
    const uint64_t step = layout.SampleStep();
    const uint64_t need = (ns - 1) * step + width; // bytes from a line's sample 0 to its end
    // Band-sequential data has each band in a region of its own and takes one pass per band; in
    // the other orders a record holds all bands, so one pass fills them together.
    const uint64_t passes = bsq ? nb : 1;
    constexpr uint64_t kRunBytes = uint64_t(4) << 20;
    std::vector<uint8_t> buffer;
    if (unit > kRunBytes) {
        // Records far larger than their samples (a prefix or suffix of gigabytes): only each line's
        // samples are read, so the buffer is one line's span whatever the record claims.
        buffer.resize(size_t(need));
        for (uint64_t b = 0; b < nb; ++b) {
            for (uint64_t l = 0; l < nl; ++l) {
                const uint64_t pos = layout.LineStart(int64_t(b), int64_t(l));
                // The first test keeps the subtraction from wrapping below zero. The break leaves
                // the line loop alone, so the next band still gets its turn.
                if (pos > fileSize || fileSize - pos < need || !seek(pos) ||
                    std::fread(buffer.data(), 1, buffer.size(), fp.get()) != buffer.size())
                    break;
                DecodeSamples(buffer.data(), step, raster.BandData(int64_t(b)) + l * lineBytes, ns,
                              layout.m_eType, layout.m_eOrder);
                raster.SetLinesPresent(int64_t(b), int64_t(l + 1));
            }
        }
        return raster;
    }
    // Records of 1,000 bytes give runs of 4,194 lines out of 4 MiB. A run is whole records, so a
    // line is never split between two reads.
    const uint64_t perRun = std::max<uint64_t>(1, kRunBytes / unit);
    buffer.resize(size_t(std::min(perRun, nl) * unit));
    for (uint64_t pass = 0; pass < passes; ++pass) {
        // LineStart points at a line's samples, so for band-sequential data the prefix is taken
        // off to get back to the start of the record; within, below, then counts from there.
        const uint64_t first =
            bsq ? layout.LineStart(int64_t(pass), 0) - uint64_t(layout.m_nLinePrefix) : layout.m_nOffset;
        std::vector<bool> complete(size_t(nb), true);
        for (uint64_t l0 = 0; l0 < nl; l0 += perRun) {
            const uint64_t runLines = std::min(perRun, nl - l0);
            size_t got = 0;
            if (first + l0 * unit < fileSize && seek(first + l0 * unit))
                got = std::fread(buffer.data(), 1, size_t(runLines * unit), fp.get());
            // Goes through the whole run even after a short read, so that the complete lines
            // before the break are kept.
            for (uint64_t k = 0; k < runLines; ++k) {
                const uint64_t l = l0 + k;
                for (uint64_t b = bsq ? pass : 0; b < (bsq ? pass + 1 : nb); ++b) {
                    const uint64_t within = layout.LineStart(int64_t(b), int64_t(l)) - (first + l0 * unit);
                    // Bands can end at different lines. With three bands in 300-byte records of
                    // 100 bytes each and 750 bytes read, band 0 of record 2 ends at 700 and is
                    // kept, while band 1 would end at 800: band 0 gets three lines, the others
                    // two.
                    if (!complete[b] || within + need > got) {
                        complete[b] = false;
                        continue;
                    }
                    DecodeSamples(buffer.data() + within, step, raster.BandData(int64_t(b)) + l * lineBytes,
                                  ns, layout.m_eType, layout.m_eOrder);
                    raster.SetLinesPresent(int64_t(b), int64_t(l + 1));
                }
            }
            // A short run means the file has ended or the seek failed, so later runs of this pass
            // are not tried.
            if (got < runLines * unit)
                break;
        }
    }
    return raster;
}
