// The values of every band of a typed raster, as stored (byte order resolved, not scaled), and the
// mapping of one band to the 16-bit display samples.
#pragma once

#include "platform/MemBlock.h"
#include "raster/RasterLayout.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A file that the modern path accepted but cannot show; the text is the user's message.
class CRasterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A label of the format that describes no image (a table product, a label without ^IMAGE): the open
// goes on as if no modern reader had taken the file.
class CRasterDeclined : public CRasterError {
public:
    using CRasterError::CRasterError;
};

// Smallest and largest valid value of a band (bit mask applied; special values, values outside the
// valid range, NaN and infinities excluded).
struct RasterRange {
    double m_fLo = 0;
    double m_fHi = 0;
};

class CRaster {
public:
    CRaster() = default;
    // Zero-filled values for the layout's shape and type; raises CMemoryException when refused.
    explicit CRaster(const RasterLayout& layout);

    const RasterLayout& GetLayout() const { return m_layout; }
    int64_t GetBands() const { return m_layout.m_nBands; }
    int64_t GetLines() const { return m_layout.m_nLines; }
    int64_t GetSamples() const { return m_layout.m_nSamples; }
    ESampleType GetType() const { return m_layout.m_eType; }
    uint64_t BandValues() const { return uint64_t(m_layout.m_nLines) * uint64_t(m_layout.m_nSamples); }

    // Band b's values, C order (line, sample), host byte order, SampleBytes(type) each.
    uint8_t* BandData(int64_t band);
    const uint8_t* BandData(int64_t band) const;
    // Every band in order: the payload of the .npy file.
    const uint8_t* Data() const { return m_values.Data(); }
    uint64_t DataBytes() const { return m_values.Size(); }

    // Stored value i (line * samples + sample) of a band.
    double Value(int64_t band, uint64_t i) const;
    // The value the display, range and readout use: integers with the bit mask applied.
    double DisplayValue(int64_t band, uint64_t i) const;
    // A value that is not data: a special constant, outside the valid range, NaN or infinite.
    bool IsSpecial(double displayValue) const;

    // The valid range of a band, or none when no value is valid.
    std::optional<RasterRange> ValidRange(int64_t band) const;

    // Lines of each band that the data file held completely (the rest stayed zero). A new raster has
    // every line present; ReadRaster counts them.
    int64_t LinesPresent(int64_t band) const { return m_vecLinesPresent[size_t(band)]; }
    // A line the data file did not hold: drawn black, in no histogram bin and no range, named in the
    // readout ("MISSING LINE").
    bool IsMissingLine(int64_t band, int64_t line) const { return line >= LinesPresent(band); }
    // Values of the band's present lines, which come first in its C order.
    uint64_t PresentValues(int64_t band) const {
        return uint64_t(LinesPresent(band)) * uint64_t(m_layout.m_nSamples);
    }
    void SetLinesPresent(int64_t band, int64_t n) { m_vecLinesPresent[size_t(band)] = n; }

private:
    RasterLayout m_layout;
    CMemBlock m_values;
    std::vector<int64_t> m_vecLinesPresent;
};

// Reads every band the layout describes from its data file. A file shorter than the image leaves
// the missing lines zero (see LinesPresent). Raises CRasterError for a missing data file, an offset
// past its end or an unusable layout, CMemoryException when memory is refused.
CRaster ReadRaster(const RasterLayout& layout);

// Decoding of one stored sample into the host value (exposed for the tests).
void DecodeSamples(const uint8_t* src, uint64_t srcStep, uint8_t* dst, uint64_t count, ESampleType type,
                   EByteOrder order);
float VaxFToFloat(uint32_t logicalBits);
double VaxDToDouble(uint64_t logicalBits);

// The display samples of a band: s = trunc((v - lo) * 65535 / (hi - lo) + 0.5) over its valid range,
// special values and missing lines 0, all 0 when hi = lo or no value is valid. C order, top line first.
std::vector<uint16_t> NormalizeBand(const CRaster& raster, int64_t band,
                                    const std::optional<RasterRange>& range);
// The normalisation of one band, line by line: 8- and 16-bit integers through a table of every bit
// pattern (their valid range and histogram from one count of the patterns), other types sample by
// sample, the same formula either way.
class CDisplayMapper {
public:
    // Over the band's own valid range.
    CDisplayMapper(const CRaster& raster, int64_t band);
    // Over the given range.
    CDisplayMapper(const CRaster& raster, int64_t band, const std::optional<RasterRange>& range);
    const std::optional<RasterRange>& GetRange() const { return m_range; }
    // One line of display samples (samples values); pCounts, when given, counts its valid values
    // as CountHistogram does (for types whose counts come from the bit patterns, use CountHistogram).
    void Line(int64_t line, uint16_t* out, uint32_t* pCounts = nullptr) const;
    // TRUE when CountHistogram needs no pass over the values.
    bool HasPatternCounts() const { return !m_vecPatterns.empty(); }
    // 256 counts, one per valid value at its display sample's high byte (special values in no bin).
    void CountHistogram(uint32_t* pCounts) const;

private:
    static constexpr uint32_t kSpecial = 0x10000;
    void BuildTable();
    uint32_t Sample(double v) const;
    const CRaster& m_raster;
    int64_t m_nBand;
    std::optional<RasterRange> m_range;
    std::vector<uint32_t> m_vecTable;    // display sample per bit pattern, kSpecial for special values
    std::vector<uint64_t> m_vecPatterns; // how often each bit pattern occurs (table types)
};

// One line of it into out (samples values); pCounts, when given, gets one count per valid value at
// its high byte (special values are counted in no bin).
void NormalizeLine(const CRaster& raster, int64_t band, int64_t line, const std::optional<RasterRange>& range,
                   uint16_t* out, uint32_t* pCounts);
// 8-bit unsigned data as it is (bit mask applied): value = level; pCounts as above.
void DisplayLine8(const CRaster& raster, int64_t band, int64_t line, uint8_t* out, uint32_t* pCounts);

// The same mapping over values already read (host order, as stored, packed), for rasters read by
// region: the 16-bit display samples over a range, special values 0, and the valid range and counts
// of a block of values. 8- and 16-bit integers go through a table of every bit pattern.
class CValueMapper {
public:
    CValueMapper(const RasterLayout& layout, const std::optional<RasterRange>& range);
    const std::optional<RasterRange>& GetRange() const { return m_range; }
    // n display samples into out; pCounts, when given, counts each valid value at its high byte.
    void Map(const uint8_t* values, uint64_t n, uint16_t* out, uint32_t* pCounts = nullptr) const;
    // The histogram of bit-pattern counts (HasPatternTable types) through the table.
    void CountPatterns(const std::vector<uint64_t>& patterns, uint64_t* pCounts) const;

    // 8- and 16-bit integers: few enough bit patterns to count them instead of the values.
    static bool HasPatternTable(ESampleType type);
    // Adds how often each bit pattern occurs among n values to patterns (sized 2^bits).
    static void CountBitPatterns(ESampleType type, const uint8_t* values, uint64_t n,
                                 std::vector<uint64_t>& patterns);
    // The valid range of the values whose patterns were counted.
    static std::optional<RasterRange> RangeOfPatterns(const RasterLayout& layout,
                                                      const std::vector<uint64_t>& patterns);
    // Widens [lo, hi] by the valid values among n.
    static void ExtendRange(const RasterLayout& layout, const uint8_t* values, uint64_t n, double& lo,
                            double& hi);
    // The value the display, range and readout use (bit mask applied) and whether it is special.
    static double DisplayValueOf(const RasterLayout& layout, const uint8_t* value);
    static bool IsSpecialValue(const RasterLayout& layout, double displayValue);

private:
    static constexpr uint32_t kSpecial = 0x10000;
    uint32_t Sample(double v) const;
    const RasterLayout& m_layout; // the source's or raster's, which outlives the mapper
    std::optional<RasterRange> m_range;
    std::vector<uint32_t> m_vecTable;
};

// 8-bit unsigned values as they are shown (bit mask applied); pCounts counts the valid ones.
void DisplayValues8(const RasterLayout& layout, const uint8_t* values, uint64_t n, uint8_t* out,
                    uint32_t* pCounts);

// The level a 16-bit display sample's high byte stands for, as a physical value:
// lo + level * (hi - lo) / 255, then scaled with the layout's factor and offset.
double LevelToValue(const RasterLayout& layout, const RasterRange& range, int level);
