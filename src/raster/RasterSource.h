// Raster sources: where the values of a band come from when something asks for them. A source
// answers ReadRegion(band, rectangle, step, out) with the stored values (byte order resolved, not
// scaled, no bit mask) of a rectangle of one band, full resolution (step 1) or reduced (step F:
// every F-th line and sample, the one at F/2 within each cell), and the statistics of a band (exact,
// or from a sample of lines and marked so). Nothing above the source knows how the values are kept.
//
// The sources here:
//  - CMemoryRasterSource: the in-memory raster (ReadRaster), for files below the cache size and for
//    formats decoded whole (the SFDU IMQ Huffman stream stays on its own path).
//  - CRawRasterSource: reads line records with pread from the data file the layout names, only the
//    lines and the span of each line a request needs; the file's size is taken with fstat and checked
//    again at every read, so a file cut short or replaced while open gives a CRasterError, never a
//    read past its end (no mapping, so no SIGBUS).
//  - CCachedRasterSource (raster/TileCache.h): any source seen through the shared tile and level
//    cache; the view, export and probe read through it.
//
// How a new reader plugs in a source (ISIS tiles, FITS through CFITSIO, JPEG2000 by area and level):
//  1. Its CRasterFormat fills the RasterLayout as usual (sizes, type, bands, specials, scaling); the
//     layout's storage fields may stay at their defaults when the values are not raw bytes.
//  2. It derives from IRasterSource and implements ReadRegion: decode the tiles or blocks that cover
//     the rectangle (at a reduced resolution where the codec has one: JPEG2000 levels, ISIS pyramids)
//     and write the samples at (line + i*step + step/2, sample + j*step + step/2), packed in host order
//     as SampleBytes(type) each, missing data as 0. LinesPresent tells how many lines the file held.
//     Statistics come for free from the free functions below, or faster from the codec or the label.
//  3. It overrides CRasterFormat::OpenSource to return it (the default opens CRawRasterSource on the
//     layout); the document, the CLI and the cache then use it unchanged.
#pragma once

#include "raster/Raster.h"
#include "raster/RasterLayout.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The values a source read on demand may describe: what a file offset can address.
constexpr uint64_t kMaxSourceBytes = uint64_t(1) << 62;

// A rectangle of stored lines and samples, 0-based, top-left corner and size.
struct RasterRect {
    int64_t m_nLine = 0;
    int64_t m_nSample = 0;
    int64_t m_nLines = 0;
    int64_t m_nSamples = 0;
    bool operator==(const RasterRect&) const = default;
};

// The size of a rectangle read at a step: floor(size / step) lines and samples (at least 1), so that
// sample j*step + step/2 of every output column lies inside the rectangle.
int64_t ReducedCount(int64_t count, int64_t step);
// The stored index that output index i of a rectangle starting at first stands for, at a step.
inline int64_t ReducedIndex(int64_t first, int64_t count, int64_t i, int64_t step) {
    const int64_t at = first + i * step + step / 2;
    return at < first + count ? at : first + count - 1;
}

// Thrown by a read that a progress callback cancelled.
class CRasterCancelled : public CRasterError {
public:
    CRasterCancelled() : CRasterError("cancelled") {}
};

// Told how much of a long read is done; returns FALSE to cancel it (the read then throws
// CRasterCancelled). Called from the reading thread.
using RasterProgress = std::function<bool(uint64_t done, uint64_t total)>;

class IRasterSource {
public:
    virtual ~IRasterSource() = default;
    virtual const RasterLayout& GetLayout() const = 0;
    // Lines of the band that the data file holds completely (the rest read as 0).
    virtual int64_t LinesPresent(int64_t band) const = 0;
    // The values of rect at step (>= 1) into out: ReducedCount(rect.lines, step) rows of
    // ReducedCount(rect.samples, step) values, C order, host byte order, SampleBytes(type) each.
    // The rectangle must lie inside the image. Raises CRasterError when the file cannot be read any
    // more (shrunk, replaced, an I/O error).
    virtual void ReadRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const = 0;
    // Lines a whole-band pass should read at a time, 0 when any number does: a codec that decodes in
    // tiles asks for a tile's height so that no tile is decoded twice.
    virtual int64_t PreferredBlockLines() const { return 0; }
    // A reduction the source reads cheaply as a whole (a codec's own reduced resolution level): sampled
    // statistics of 8- and 16-bit integers then come from one read of the band at this step rather
    // than from every SampledLineStep-th line. 0 when it has none.
    virtual int64_t SampledReadStep() const { return 0; }
    // What the reads so far could not give (a damaged codestream decoded in part), for the user; empty
    // while every read was whole.
    virtual std::string GetNotice() const { return {}; }
    // A number that no other source of this process has, for cache keys.
    uint64_t GetId() const { return m_nId; }

    int64_t GetLines() const { return GetLayout().m_nLines; }
    int64_t GetSamples() const { return GetLayout().m_nSamples; }
    int64_t GetBands() const { return GetLayout().m_nBands; }
    ESampleType GetType() const { return GetLayout().m_eType; }
    RasterRect Whole() const { return {0, 0, GetLines(), GetSamples()}; }

protected:
    IRasterSource();

private:
    uint64_t m_nId;
};

// The in-memory raster as a source (it keeps the raster alive).
class CMemoryRasterSource : public IRasterSource {
public:
    explicit CMemoryRasterSource(std::shared_ptr<const CRaster> raster);
    const RasterLayout& GetLayout() const override { return m_pRaster->GetLayout(); }
    int64_t LinesPresent(int64_t band) const override { return m_pRaster->LinesPresent(band); }
    void ReadRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const override;
    const CRaster& GetRaster() const { return *m_pRaster; }

private:
    std::shared_ptr<const CRaster> m_pRaster;
};

// Line records (or, for tiled storage, the lines of the tiles) read on demand with pread from the
// layout's data file.
class CRawRasterSource : public IRasterSource {
public:
    // Opens the data file (a regular file only) and notes its size; raises CRasterError as ReadRaster
    // does for a missing file, an offset past its end or an unusable layout.
    explicit CRawRasterSource(const RasterLayout& layout);
    ~CRawRasterSource() override;
    CRawRasterSource(const CRawRasterSource&) = delete;
    CRawRasterSource& operator=(const CRawRasterSource&) = delete;

    const RasterLayout& GetLayout() const override { return m_layout; }
    int64_t LinesPresent(int64_t band) const override { return m_vecLinesPresent[size_t(band)]; }
    void ReadRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const override;
    uint64_t GetFileSize() const { return m_nFileSize; }

private:
    // Raises CRasterError when the file is now shorter than at the open or another file has its name.
    void CheckUnchanged() const;
    // ReadRegion of tiled storage (ISIS Format = Tile): the tiles' lines that the rectangle crosses.
    void ReadTiledRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const;
    RasterLayout m_layout;
    int m_fd = -1;
    uint64_t m_nFileSize = 0;
    uint64_t m_nDevice = 0, m_nInode = 0;
    std::vector<int64_t> m_vecLinesPresent;
};

// Range and counts of a band's valid values, from every line or from a sample of lines.
struct RasterStatistics {
    std::optional<RasterRange> m_range;
    // The lines it was taken from: every line (exact) or every m_nLineStep-th line (sampled).
    bool m_bSampled = false;
    int64_t m_nLineStep = 1;
    // 8- and 16-bit integers: how often each bit pattern occurs (the range and any histogram follow).
    std::vector<uint64_t> m_vecPatterns;
};

// The lines a sampled statistic reads: every ceil(lines / 2048)-th line.
int64_t SampledLineStep(int64_t lines);
// The statistics of a band read through the source, line by line in blocks (cancellable through
// progress). bSampled reads every SampledLineStep(lines)-th line only.
RasterStatistics ComputeStatistics(const IRasterSource& source, int64_t band, bool bSampled,
                                   const RasterProgress& progress = {});
// The 256-bin histogram of the display samples' high bytes over the given range, from the same
// lines as the statistics (the pattern counts when there are some, else a second pass).
std::vector<uint32_t> ComputeHistogram(const IRasterSource& source, int64_t band,
                                       const RasterStatistics& stats, const std::optional<RasterRange>& range,
                                       const RasterProgress& progress = {});

// 256 counts as the display path keeps them (32 bits each): unchanged when they fit, else all divided
// by one factor (rounded up where not 0), so that the proportions the stretch works from hold.
std::vector<uint32_t> FitCounts(const std::vector<uint64_t>& counts);

// The source a file's layout opens: the whole raster in memory when its values fit in
// wholeBelowBytes, else the lazy raw source.
std::shared_ptr<IRasterSource> OpenRasterSource(const RasterLayout& layout, uint64_t wholeBelowBytes);
