/*
 * Turns a raster's description into byte arithmetic: where a line, sample or tile lies in the data
 * file, and how much of the image a file of a given size holds. Steps, tiles and the three band
 * storages each have their own formula, and explicit steps are tested first when locating a line.
 * The sums are unsigned 64-bit and unchecked, so CheckRasterLayout has to accept a layout before
 * its offsets are asked for. FindRasterPresence then counts whole lines from those offsets, and
 * both CheckRasterPresence and FitLayoutToFile decide from its counts, the latter changing the
 * layout in place.
 */
#include "raster/RasterLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

int SampleBytes(ESampleType type) {
    switch (type) {
    case ESampleType::UInt8:
    case ESampleType::Int8:
        return 1;
    case ESampleType::UInt16:
    case ESampleType::Int16:
        return 2;
    case ESampleType::UInt32:
    case ESampleType::Int32:
    case ESampleType::Float32:
        return 4;
    case ESampleType::UInt64:
    case ESampleType::Int64:
    case ESampleType::Float64:
        return 8;
    }
    return 1;
}

// Names the two floating types and takes the rest as integers, so a new non-integer type has to be
// added here.
bool IsIntegerType(ESampleType type) {
    return type != ESampleType::Float32 && type != ESampleType::Float64;
}

bool IsSignedType(ESampleType type) {
    switch (type) {
    case ESampleType::Int8:
    case ESampleType::Int16:
    case ESampleType::Int32:
    case ESampleType::Int64:
    case ESampleType::Float32:
    case ESampleType::Float64:
        return true;
    // A signed type added to the enum falls in here as unsigned until it gets a case above.
    default:
        return false;
    }
}

const char* SampleTypeName(ESampleType type) {
    // Indexed by the enum's value: the order must stay that of ESampleType, here and in NpyDescr.
    static const char* const names[] = {"uint8", "int8",   "uint16", "int16",   "uint32",
                                        "int32", "uint64", "int64",  "float32", "float64"};
    return names[static_cast<int>(type)];
}

const char* NpyDescr(ESampleType type) {
    static const char* const names[] = {"|u1", "|i1", "<u2", "<i2", "<u4", "<i4", "<u8", "<i8", "<f4", "<f8"};
    return names[static_cast<int>(type)];
}

const char* ByteOrderName(EByteOrder order) {
    switch (order) {
    case EByteOrder::Msb:
        return "msb";
    case EByteOrder::Lsb:
        return "lsb";
    case EByteOrder::Vax:
        return "vax";
    }
    return "msb";
}

const char* BandStorageName(EBandStorage storage) {
    switch (storage) {
    case EBandStorage::Bsq:
        return "bsq";
    case EBandStorage::Bil:
        return "bil";
    case EBandStorage::Bip:
        return "bip";
    }
    return "bsq";
}

// Strides are computed after CheckRasterLayout has shown that none of them wraps.
static uint64_t LayoutRecord(const RasterLayout& l) {
    const uint64_t b = uint64_t(SampleBytes(l.m_eType));
    const uint64_t ns = uint64_t(l.m_nSamples), nb = uint64_t(l.m_nBands);
    const uint64_t frame = uint64_t(l.m_nLinePrefix) + uint64_t(l.m_nLineSuffix);
    // With 100 samples of 2 bytes, 3 bands and an 8-byte prefix, a record is 208 bytes for Bsq,
    // 624 for Bil with a prefix per band line (3 * 208), and 608 for Bil with one frame or for Bip
    // without pixel records (8 + 600).
    switch (l.m_eStorage) {
    case EBandStorage::Bsq:
        return frame + ns * b;
    case EBandStorage::Bil:
        return l.m_bPrefixPerBandLine ? nb * (frame + ns * b) : frame + nb * ns * b;
    case EBandStorage::Bip:
        return l.m_nPixelRecord > 0 ? ns * uint64_t(l.m_nPixelRecord) : frame + ns * nb * b;
    }
    return 0;
}

uint64_t RasterLayout::LineStride() const {
    if (m_steps)
        return m_steps->m_nLine;
    return LayoutRecord(*this);
}

int64_t RasterLayout::TilesAcross() const {
    // Rounded up, so a partly filled edge tile counts: 1000 samples in tiles of 300 give 1299 /
    // 300 = 4. Without tiling the band counts as one tile, which agrees with TileBytes.
    return m_tiling ? (m_nSamples + m_tiling->m_nSamples - 1) / m_tiling->m_nSamples : 1;
}

int64_t RasterLayout::TilesDown() const {
    return m_tiling ? (m_nLines + m_tiling->m_nLines - 1) / m_tiling->m_nLines : 1;
}

uint64_t RasterLayout::TileBytes() const {
    const uint64_t b = uint64_t(SampleBytes(m_eType));
    return m_tiling ? uint64_t(m_tiling->m_nSamples) * uint64_t(m_tiling->m_nLines) * b
                    : uint64_t(m_nSamples) * uint64_t(m_nLines) * b;
}

uint64_t RasterLayout::TileStart(int64_t band, int64_t tileRow, int64_t tileColumn) const {
    // Tiles are numbered along a row, then down the band, then band by band. With 4 across and 2
    // down, band 1, row 1, column 2 is tile (1 * 2 + 1) * 4 + 2 = 14.
    const uint64_t index =
        (uint64_t(band) * uint64_t(TilesDown()) + uint64_t(tileRow)) * uint64_t(TilesAcross()) +
        uint64_t(tileColumn);
    return m_nOffset + index * TileBytes();
}

uint64_t RasterLayout::LineStart(int64_t band, int64_t line) const {
    const uint64_t b = uint64_t(SampleBytes(m_eType));
    if (m_steps)
        return m_nOffset + uint64_t(band) * m_steps->m_nBand + uint64_t(line) * m_steps->m_nLine;
    if (m_tiling) {
        // Sample 0 of the line, in the first tile of its row.
        const int64_t tl = m_tiling->m_nLines;
        return TileStart(band, line / tl, 0) + uint64_t(line % tl) * uint64_t(m_tiling->m_nSamples) * b;
    }
    const uint64_t rec = LineStride();
    const uint64_t ub = uint64_t(band), ul = uint64_t(line), p = uint64_t(m_nLinePrefix);
    switch (m_eStorage) {
    case EBandStorage::Bsq:
        return m_nOffset + (ub * uint64_t(m_nLines) + ul) * rec + p;
    case EBandStorage::Bil:
        // Here the record is a whole number of equal band records, so the division is exact: 624 /
        // 3 = 208 puts band 2 at 416 bytes plus its own prefix. In the other form the prefix is
        // passed once and the bands follow without gaps.
        if (m_bPrefixPerBandLine)
            return m_nOffset + ul * rec + ub * (rec / uint64_t(m_nBands)) + p;
        return m_nOffset + ul * rec + p + ub * uint64_t(m_nSamples) * b;
    case EBandStorage::Bip:
        if (m_nPixelRecord > 0)
            return m_nOffset + ul * rec + uint64_t(m_nPixelPrefix) + ub * b;
        return m_nOffset + ul * rec + p + ub * b;
    }
    return 0;
}

uint64_t RasterLayout::SampleStep() const {
    const uint64_t b = uint64_t(SampleBytes(m_eType));
    if (m_steps)
        return m_steps->m_nSample;
    // Bsq and Bil keep a band's samples side by side; in Bip the other bands' values lie between
    // them.
    if (m_eStorage != EBandStorage::Bip)
        return b;
    return m_nPixelRecord > 0 ? uint64_t(m_nPixelRecord) : b * uint64_t(m_nBands);
}

uint64_t RasterLayout::DataBytes() const {
    if (m_tiling)
        return uint64_t(TilesAcross()) * uint64_t(TilesDown()) * uint64_t(m_nBands) * TileBytes();
    // Ends at the last value, not at a full step, so whatever would follow it is not counted. The
    // subtractions need sizes of at least 1, or they wrap.
    if (m_steps)
        return (uint64_t(m_nBands) - 1) * m_steps->m_nBand + (uint64_t(m_nLines) - 1) * m_steps->m_nLine +
               (uint64_t(m_nSamples) - 1) * m_steps->m_nSample + uint64_t(SampleBytes(m_eType));
    // A Bil or Bip record already holds all the bands of a line, so the band count multiplies the
    // lines for Bsq alone.
    const uint64_t rec = LineStride();
    const uint64_t lines =
        m_eStorage == EBandStorage::Bsq ? uint64_t(m_nLines) * uint64_t(m_nBands) : uint64_t(m_nLines);
    return rec * lines;
}

namespace {
// a * b, or none when it exceeds the limit (divide before multiply).
bool MulFits(uint64_t a, uint64_t b, uint64_t limit, uint64_t& out) {
    // Dividing first keeps the test itself from wrapping: with a = 3 and limit = 10, b may be at
    // most 3. The factors are passed by value, so out may be the variable that one of them came
    // from.
    if (a != 0 && b > limit / a)
        return false;
    out = a * b;
    return out <= limit;
}
} // namespace

std::string CheckRasterLayout(const RasterLayout& l) {
    return CheckRasterLayout(l, kMaxRasterBytes);
}

std::string CheckRasterLayout(const RasterLayout& l, uint64_t nMaxValueBytes) {
    // The signs are tested before the casts below, where a negative size would become a huge
    // unsigned one. The first rule broken gives the message.
    if (l.m_nLines <= 0)
        return "LINES is missing or not positive";
    if (l.m_nSamples <= 0)
        return "LINE_SAMPLES is missing or not positive";
    if (l.m_nBands <= 0)
        return "BANDS is not positive";
    if (l.m_nLinePrefix < 0 || l.m_nLineSuffix < 0)
        return "the line prefix or suffix bytes are negative";
    constexpr uint64_t kMaxDim = uint64_t(std::numeric_limits<int32_t>::max());
    if (uint64_t(l.m_nLines) > kMaxDim || uint64_t(l.m_nSamples) > kMaxDim ||
        uint64_t(l.m_nBands) > kMaxDim || uint64_t(l.m_nLinePrefix) > kMaxDim ||
        uint64_t(l.m_nLineSuffix) > kMaxDim)
        return "the image sizes are too large";
    const uint64_t b = uint64_t(SampleBytes(l.m_eType));
    // The prefix and all bands must fit in the pixel's record: 3 bands of 2 bytes after a 4-byte
    // prefix need at least 10 bytes.
    if (l.m_nPixelRecord < 0 || l.m_nPixelPrefix < 0 || uint64_t(l.m_nPixelRecord) > kMaxDim ||
        (l.m_nPixelRecord > 0 &&
         (l.m_eStorage != EBandStorage::Bip ||
          uint64_t(l.m_nPixelPrefix) + uint64_t(l.m_nBands) * b > uint64_t(l.m_nPixelRecord))))
        return "a pixel's record is smaller than its bands";
    uint64_t samples = 0, bytes = 0;
    // The caller's bound applies to the values alone, without prefixes, suffixes or padding. Under
    // the default bound of 8 GiB, 65536 x 65536 samples of 2 bytes just fit and the same image
    // with 4 bytes is refused.
    if (!MulFits(uint64_t(l.m_nLines), uint64_t(l.m_nSamples), UINT64_MAX, samples) ||
        !MulFits(samples, uint64_t(l.m_nBands), UINT64_MAX, samples) ||
        !MulFits(samples, b, nMaxValueBytes, bytes))
        return "the image needs more memory than can be had (" + std::to_string(l.m_nBands) + " x " +
               std::to_string(l.m_nLines) + " x " + std::to_string(l.m_nSamples) + " samples of " +
               std::to_string(b) + " bytes)";
    // The file's extent: every stride below kMaxDim * 2^33 * 8, products checked.
    uint64_t line = 0, rec = 0, extent = 0;
    if (!MulFits(uint64_t(l.m_nSamples), b, UINT64_MAX, line) ||
        !MulFits(line, uint64_t(l.m_nBands), UINT64_MAX, line))
        return "the image sizes are too large";
    // The frame is counted once per band, which is exact for Bsq and for Bil with a prefix per
    // band line, and no less than the real size where one frame serves all bands.
    rec = line + uint64_t(l.m_nLinePrefix) * uint64_t(l.m_nBands) +
          uint64_t(l.m_nLineSuffix) * uint64_t(l.m_nBands);
    if (l.m_nPixelRecord > 0 && !MulFits(uint64_t(l.m_nSamples), uint64_t(l.m_nPixelRecord), UINT64_MAX, rec))
        return "the image sizes are too large";
    // Extent and offset each stay within half the range, so their sum cannot wrap.
    if (!MulFits(rec, uint64_t(l.m_nLines), UINT64_MAX / 2, extent) || l.m_nOffset > UINT64_MAX / 2)
        return "the image sizes are too large";
    if (l.m_tiling) {
        const RasterTiling& t = *l.m_tiling;
        if (t.m_nSamples <= 0 || t.m_nLines <= 0)
            return "the tile sizes are missing or not positive";
        if (uint64_t(t.m_nSamples) > kMaxDim || uint64_t(t.m_nLines) > kMaxDim)
            return "the tile sizes are too large";
        // Every tile is read whole: a tile larger than the memory cap is refused like an image.
        uint64_t tile = 0, tiles = 0, all = 0;
        if (!MulFits(uint64_t(t.m_nSamples), uint64_t(t.m_nLines), UINT64_MAX, tile) ||
            !MulFits(tile, b, kMaxRasterBytes, tile))
            return "a tile needs more memory than can be had";
        const uint64_t across =
            (uint64_t(l.m_nSamples) + uint64_t(t.m_nSamples) - 1) / uint64_t(t.m_nSamples);
        const uint64_t down = (uint64_t(l.m_nLines) + uint64_t(t.m_nLines) - 1) / uint64_t(t.m_nLines);
        // Counts the padded edge tiles in full, as TileStart does. The offset was held to half the
        // range above, so the last subtraction cannot go below zero.
        if (!MulFits(across, down, UINT64_MAX, tiles) ||
            !MulFits(tiles, uint64_t(l.m_nBands), UINT64_MAX, tiles) ||
            !MulFits(tiles, tile, UINT64_MAX / 2, all) || all > UINT64_MAX / 2 - l.m_nOffset)
            return "the image sizes are too large";
    }
    if (l.m_steps) {
        const RasterSteps& s = *l.m_steps;
        uint64_t a = 0, c = 0, d = 0;
        // A sample step shorter than a value would make neighbours overlap. The three products and
        // the offset are each held to an eighth of the range, so LineStart and DataBytes can add
        // them without wrapping.
        if (s.m_nSample < b || !MulFits(s.m_nBand, uint64_t(l.m_nBands), UINT64_MAX / 8, a) ||
            !MulFits(s.m_nLine, uint64_t(l.m_nLines), UINT64_MAX / 8, c) ||
            !MulFits(s.m_nSample, uint64_t(l.m_nSamples), UINT64_MAX / 8, d) || l.m_nOffset > UINT64_MAX / 8)
            return "the image sizes are too large";
    }
    return {};
}

double InSampleType(double v, ESampleType type) {
    if (type != ESampleType::Float32 || !std::isfinite(v))
        return v;
    // Beyond the largest float by half a unit or more the number rounds to infinity.
    constexpr double kMax = std::numeric_limits<float>::max();
    // Floats next to the largest one are 2^104 apart, so this is half that gap. Out-of-range
    // numbers are settled before the cast, which C++ does not define for them: 3.5e38 becomes
    // infinity, while a number less than half a gap above the maximum becomes the maximum.
    constexpr double kHalfUnit = 0x1p103;
    if (std::fabs(v) > kMax)
        return std::fabs(v) < kMax + kHalfUnit ? std::copysign(kMax, v)
                                               : std::copysign(std::numeric_limits<double>::infinity(), v);
    return double(float(v));
}

RasterPresence FindRasterPresence(const RasterLayout& l, uint64_t fileSize) {
    RasterPresence p;
    const uint64_t nl = uint64_t(l.m_nLines), nb = uint64_t(l.m_nBands), ns = uint64_t(l.m_nSamples);
    p.m_nClaimedBandLines = nl * nb;
    // A coded data file's size says nothing of its lines: its decoder tells what it holds.
    if (l.m_encoding) {
        p.m_nBands = l.m_nBands;
        p.m_nLines = l.m_nLines;
        p.m_nBandLines = p.m_nClaimedBandLines;
        return p;
    }
    const uint64_t stride = l.LineStride();
    // Bytes from a line's sample 0 to the end of its last sample.
    const uint64_t need = (ns - 1) * l.SampleStep() + uint64_t(SampleBytes(l.m_eType));
    // Whole lines of a band whose line 0 starts at start, lines stride bytes apart.
    auto lines = [&](uint64_t start) -> uint64_t {
        // The start is compared first because the subtraction would wrap. The last line needs its
        // samples but not its suffix: with need 200, stride 208 and 1000 bytes from start 0, 800 /
        // 208 + 1 = 4 lines are held, the fourth ending at byte 824.
        if (start > fileSize || fileSize - start < need)
            return 0;
        return std::min<uint64_t>(nl, (fileSize - start - need) / stride + 1);
    };
    if (l.m_tiling || l.m_steps) {
        // Tiles: the lines of the rows of tiles held whole. Steps: the lines whose last sample is held.
        auto bandLines = [&](int64_t b) -> uint64_t {
            if (l.m_steps)
                return lines(l.LineStart(b, 0));
            uint64_t rows = 0;
            // A row counts once its last tile ends within the file, since the tiles before it lie
            // at lower offsets. Three rows of 128 lines make 384, cut below to an image height of,
            // say, 300.
            while (rows < uint64_t(l.TilesDown()) &&
                   l.TileStart(b, int64_t(rows), l.TilesAcross() - 1) + l.TileBytes() <= fileSize)
                ++rows;
            return std::min<uint64_t>(nl, rows * uint64_t(l.m_tiling->m_nLines));
        };
        p.m_nLines = int64_t(bandLines(0));
        for (int64_t b = 0; b < l.m_nBands; ++b) {
            // Counting stops at the first band without a whole line, so m_nBands is an unbroken
            // run from band 0.
            const uint64_t n = p.m_nLines == 0 ? 0 : bandLines(b);
            if (n == 0)
                break;
            p.m_nBands = b + 1;
            p.m_nBandLines += n;
        }
        return p;
    }
    const uint64_t first = l.LineStart(0, 0);
    p.m_nLines = int64_t(lines(first));
    if (p.m_nLines == 0)
        return p;
    if (l.m_eStorage == EBandStorage::Bsq) {
        const uint64_t bandBytes = nl * stride;
        // Counts the bands whose first line is held; the return above ensures that the subtraction
        // does not wrap. With 10 lines of stride 208, need 200 and 5000 bytes from offset 0, 4800
        // / 2080 + 1 = 3 bands are held, the third with 4 lines, so 24 band lines in all.
        const uint64_t bands = std::min<uint64_t>(nb, (fileSize - first - need) / bandBytes + 1);
        p.m_nBands = int64_t(bands);
        p.m_nBandLines = (bands - 1) * nl + lines(l.LineStart(int64_t(bands - 1), 0));
    } else {
        // The bands are interleaved, so the last band's first line decides for all of them. The
        // sum below credits every band with band 0's lines, though the last line may be cut off
        // before its later bands.
        p.m_nBands = l.LineStart(int64_t(nb - 1), 0) + need <= fileSize ? int64_t(nb) : 1;
        p.m_nBandLines = uint64_t(p.m_nLines) * nb;
    }
    return p;
}

std::string CheckRasterPresence(const RasterLayout& l, uint64_t fileSize) {
    // A coded file's size says nothing of its lines, so it passes here without a look at the
    // offset.
    if (l.m_encoding)
        return {};
    if (l.m_nOffset >= fileSize)
        return "The image starts at byte " + std::to_string(l.m_nOffset) + ", past the end of " +
               l.m_strDataFile + " (" + std::to_string(fileSize) + " bytes)";
    if (FindRasterPresence(l, fileSize).m_nLines == 0)
        return "The data file " + l.m_strDataFile + " holds not one line of the image (" +
               std::to_string(fileSize) + " bytes; the first line ends at byte " +
               std::to_string(l.LineStart(0, 0) + (uint64_t(l.m_nSamples) - 1) * l.SampleStep() +
                              uint64_t(SampleBytes(l.m_eType))) +
               ")";
    return {};
}

std::string FitLayoutToFile(RasterLayout& l, uint64_t fileSize) {
    const RasterPresence p = FindRasterPresence(l, fileSize);
    // Exactly half is enough to stay uncut: 50 of 100 band lines pass, 49 do not. With no whole
    // line the layout is left alone, as CheckRasterPresence has the message for that case.
    if (p.m_nLines == 0 || p.m_nBandLines * 2 >= p.m_nClaimedBandLines)
        return {};
    const int64_t claimedLines = l.m_nLines, claimedBands = l.m_nBands;
    std::string notice;
    // The last band kept may itself be incomplete; the line count stays as claimed, because the
    // starts of the later bands are computed from it.
    if (l.m_eStorage == EBandStorage::Bsq && p.m_nBands > 1) {
        l.m_nBands = p.m_nBands;
        notice = "the data file holds " + std::to_string(p.m_nBands) + " of the " +
                 std::to_string(claimedBands) + " bands the label claims; only those are shown";
    } else {
        // Just band 0 has a whole line here. The band count must drop to 1 along with the lines,
        // since a Bsq band starts m_nLines records after the one before and a smaller height would
        // move it. Bil and Bip keep their bands, which each line record carries.
        if (l.m_eStorage == EBandStorage::Bsq)
            l.m_nBands = 1;
        l.m_nLines = p.m_nLines;
        notice = std::to_string(claimedLines - p.m_nLines) + " of " + std::to_string(claimedLines) +
                 " lines are missing from the data file; only the " + std::to_string(p.m_nLines) +
                 " lines it holds are shown";
        if (l.m_nBands != claimedBands)
            notice += " (band 1 of " + std::to_string(claimedBands) + ")";
    }
    return notice;
}

std::string SpecialValueName(const std::string& keyword) {
    std::string k;
    for (char c : keyword)
        k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto has = [&](const char* word) { return k.find(word) != std::string::npos; };
    // Words are sought anywhere in the keyword and the first match wins, so the order of the tests
    // matters: one with both MISSING and HIGH in it is named MISSING. SATURATED_CONSTANT has to be
    // the whole keyword, while CORE_HIGH_INSTR_SATURATION matches through HIGH.
    if (has("MISSING"))
        return "MISSING";
    if (has("INVALID"))
        return "INVALID";
    if (has("HIGH") || k == "SATURATED_CONSTANT")
        return "HIGH SATURATION";
    if (has("LOW"))
        return "LOW SATURATION";
    if (has("NULL") || has("NOT_APPLICABLE") || has("UNKNOWN"))
        return "NULL";
    return {};
}
