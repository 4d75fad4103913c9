/*
 * Delivers rectangles of one band, at full size or thinned by a step, either from a raster held in
 * memory or from a raw data file read with pread, and computes value ranges and 256-bin histograms
 * from such reads. Opening picks the memory or the file source by the image's size. The file
 * source works out once, in its constructor, how many lines of each band the file holds; later
 * reads fill the other lines with zeros and the statistics leave them out. Statistics come first
 * and the histogram second, because the histogram reuses the pattern counts or the line step that
 * the statistics stored.
 */
#include "raster/RasterSource.h"

#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

namespace {

// fetch_add returns the value before the addition, so sources get 1, 2, 3 and so on, distinct even
// when several threads create them.
std::atomic<uint64_t> g_nNextSourceId{1};

// Values in memory are host order already: copying them is decoding with the host's byte order.
constexpr EByteOrder kHostOrder =
    std::endian::native == std::endian::little ? EByteOrder::Lsb : EByteOrder::Msb;

// The last line and sample are tested by subtraction, so a huge start plus a huge size cannot
// overflow. Sizes below 1 are refused before that, and the message counts lines and samples from 1
// while the code counts from 0.
void CheckRect(const IRasterSource& source, int64_t band, const RasterRect& r, int64_t step) {
    if (band < 0 || band >= source.GetBands() || step < 1 || r.m_nLine < 0 || r.m_nSample < 0 ||
        r.m_nLines < 1 || r.m_nSamples < 1 || r.m_nLine > source.GetLines() - r.m_nLines ||
        r.m_nSample > source.GetSamples() - r.m_nSamples)
        throw CRasterError("The region " + std::to_string(r.m_nLines) + " x " + std::to_string(r.m_nSamples) +
                           " at line " + std::to_string(r.m_nLine + 1) + ", sample " +
                           std::to_string(r.m_nSample + 1) + " lies outside the image (" +
                           std::to_string(source.GetLines()) + " lines of " +
                           std::to_string(source.GetSamples()) + " samples)");
}

} // namespace

// Rounds down but never below 1: 10 lines at step 3 give 3 rows, and 2 lines at step 5 still give
// 1. A step below 1 counts as 1. Callers size their output with this, so it must agree with the
// rows and columns ReadRegion writes.
int64_t ReducedCount(int64_t count, int64_t step) {
    return std::max<int64_t>(1, count / std::max<int64_t>(1, step));
}

IRasterSource::IRasterSource() : m_nId(g_nNextSourceId.fetch_add(1)) {}

// The source shares ownership, so the raster lives at least as long as the source does.
CMemoryRasterSource::CMemoryRasterSource(std::shared_ptr<const CRaster> raster)
    : m_pRaster(std::move(raster)) {}

// The caller provides ReducedCount(lines) x ReducedCount(samples) values in out; rows are written
// without gaps, in host byte order.
void CMemoryRasterSource::ReadRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const {
    CheckRect(*this, band, rect, step);
    const uint64_t width = uint64_t(SampleBytes(GetType()));
    const int64_t rows = ReducedCount(rect.m_nLines, step), cols = ReducedCount(rect.m_nSamples, step);
    const uint64_t ns = uint64_t(GetSamples());
    const uint8_t* data = m_pRaster->BandData(band);
    const int64_t s0 = ReducedIndex(rect.m_nSample, rect.m_nSamples, 0, step);
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t line = ReducedIndex(rect.m_nLine, rect.m_nLines, i, step);
        uint8_t* dst = out + uint64_t(i) * uint64_t(cols) * width;
        const uint8_t* src = data + (uint64_t(line) * ns + uint64_t(s0)) * width;
        // The strided copy below is right only if the columns are evenly spaced. Checking the last
        // one against s0 + (cols - 1) * step is enough to choose; with a single column there is no
        // spacing to check.
        if (cols > 1 &&
            ReducedIndex(rect.m_nSample, rect.m_nSamples, cols - 1, step) != s0 + (cols - 1) * step) {
            // The last column stands for the rectangle's last sample (a rectangle narrower than a step).
            for (int64_t j = 0; j < cols; ++j)
                std::memcpy(dst + uint64_t(j) * width,
                            data + (uint64_t(line) * ns +
                                    uint64_t(ReducedIndex(rect.m_nSample, rect.m_nSamples, j, step))) *
                                       width,
                            width);
            continue;
        }
        // With an even spacing the row is one strided copy: source values lie step * width bytes
        // apart, output values width bytes apart.
        DecodeSamples(src, uint64_t(step) * width, dst, uint64_t(cols), GetType(), kHostOrder);
    }
}

// Checks the layout, opens the file, remembers its size and identity for CheckUnchanged, and works
// out for each band how many leading lines can be read. A file shorter than the layout is accepted
// as long as the image starts inside it.
CRawRasterSource::CRawRasterSource(const RasterLayout& layout) : m_layout(layout) {
    if (const std::string problem = CheckRasterLayout(layout, kMaxSourceBytes); !problem.empty())
        throw CRasterError(problem);
    std::string reason;
    const CStdioFile fp = OpenRegularFile(layout.m_strDataFile, &reason);
    if (!fp)
        throw CRasterError("The data file " + layout.m_strDataFile + " cannot be opened" +
                           (reason.empty() ? "" : ": " + reason));
    // The source keeps a duplicate descriptor of its own, which does not depend on the local
    // stream fp. The CLOEXEC form keeps it from being inherited by programs this process starts.
    m_fd = ::fcntl(fileno(fp.get()), F_DUPFD_CLOEXEC, 0);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        throw CRasterError("The data file " + layout.m_strDataFile + " cannot be read");
    m_nFileSize = uint64_t(st.st_size);
    m_nDevice = uint64_t(st.st_dev);
    m_nInode = uint64_t(st.st_ino);
    // An offset equal to the file size fails too, since not even one byte of the image would be
    // there. The descriptor is closed by hand because the destructor does not run for an object
    // whose constructor throws.
    if (layout.m_nOffset >= m_nFileSize) {
        ::close(m_fd);
        m_fd = -1;
        throw CRasterError("The image starts at byte " + std::to_string(layout.m_nOffset) +
                           ", past the end of " + layout.m_strDataFile + " (" + std::to_string(m_nFileSize) +
                           " bytes)");
    }
    // A line is present when every byte from its first to its last sample is in the file.
    const uint64_t width = uint64_t(SampleBytes(layout.m_eType));
    // The last sample needs only its own bytes, not a full step. With 100 samples 6 bytes apart
    // and 2 bytes wide, a line needs 99 * 6 + 2 = 596 bytes, not 600.
    const uint64_t need = uint64_t(layout.m_nSamples - 1) * layout.SampleStep() + width;
    const uint64_t stride = layout.LineStride();
    // Bands start with no line present, so a band whose first line is cut off keeps 0.
    m_vecLinesPresent.assign(size_t(layout.m_nBands), 0);
    if (layout.m_tiling) {
        // Tiles: the lines of the rows of tiles that the file holds whole.
        for (int64_t b = 0; b < layout.m_nBands; ++b) {
            int64_t rows = 0;
            // A row of tiles counts only if its last tile ends within the file; the first row that
            // fails ends the count.
            while (rows < layout.TilesDown() &&
                   layout.TileStart(b, rows, layout.TilesAcross() - 1) + layout.TileBytes() <= m_nFileSize)
                ++rows;
            // The last row of tiles may reach below the image: 3 whole rows of 256 lines cover
            // 768, but an image of 700 lines has 700 present.
            m_vecLinesPresent[size_t(b)] = std::min(layout.m_nLines, rows * layout.m_tiling->m_nLines);
        }
        return;
    }
    for (int64_t b = 0; b < layout.m_nBands; ++b) {
        const uint64_t first = layout.LineStart(b, 0);
        // The values are unsigned, so first must be compared with the file size before it is
        // subtracted, or the difference would wrap to a huge number.
        if (first > m_nFileSize || m_nFileSize - first < need)
            continue;
        // The first line needs need bytes and each further one a whole stride. With first 0, need
        // and stride 200 and a file of 1050 bytes this gives 850 / 200 + 1 = 5 lines; the 50 bytes
        // left over are an incomplete sixth line.
        const uint64_t lines = (m_nFileSize - first - need) / stride + 1;
        m_vecLinesPresent[size_t(b)] = int64_t(std::min<uint64_t>(lines, uint64_t(layout.m_nLines)));
    }
}

CRawRasterSource::~CRawRasterSource() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// Runs before each region read, because the line counts taken at opening hold only while the file
// is at least as long as it was then. A file that has grown passes, and its added lines still
// count as absent.
void CRawRasterSource::CheckUnchanged() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw CRasterError("The data file " + m_layout.m_strDataFile + " cannot be read any more");
    if (uint64_t(st.st_size) < m_nFileSize)
        throw CRasterError("The data file " + m_layout.m_strDataFile + " is now " +
                           std::to_string(st.st_size) + " bytes, shorter than when it was opened (" +
                           std::to_string(m_nFileSize) + " bytes)");
    // The open descriptor would go on reading the old file after another one took its name.
    // Comparing device and inode of the path with those saved at opening turns that into an error.
    struct stat named {};
    if (::stat(m_layout.m_strDataFile.c_str(), &named) != 0 || uint64_t(named.st_dev) != m_nDevice ||
        uint64_t(named.st_ino) != m_nInode)
        throw CRasterError("The data file " + m_layout.m_strDataFile +
                           " was replaced or removed while it was open");
}

// Reads one span of bytes per output row and decodes the wanted samples from it. It changes no
// member, and pread leaves the file position alone, so the statistics threads can call it on one
// source at the same time.
void CRawRasterSource::ReadRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const {
    CheckRect(*this, band, rect, step);
    CheckUnchanged();
    if (m_layout.m_tiling) {
        ReadTiledRegion(band, rect, step, out);
        return;
    }
    const uint64_t width = uint64_t(SampleBytes(m_layout.m_eType));
    const uint64_t sampleStep = m_layout.SampleStep();
    const int64_t rows = ReducedCount(rect.m_nLines, step), cols = ReducedCount(rect.m_nSamples, step);
    const int64_t s0 = ReducedIndex(rect.m_nSample, rect.m_nSamples, 0, step);
    const int64_t sLast = ReducedIndex(rect.m_nSample, rect.m_nSamples, cols - 1, step);
    const bool regular = s0 + (cols - 1) * step == sLast;
    // The bytes of one output row's span of its line: from its first sample to its last.
    const uint64_t span = uint64_t(sLast - s0) * sampleStep + width;
    // Only in this case is span equal to rowBytes, so that reading straight into out stays within
    // the row. Every other case goes through the buffer.
    const bool packed = regular && step == 1 && sampleStep == width;
    std::vector<uint8_t> buffer(packed ? 0 : static_cast<size_t>(span));
    const uint64_t rowBytes = uint64_t(cols) * width;
    const int64_t present = m_vecLinesPresent[size_t(band)];
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t line = ReducedIndex(rect.m_nLine, rect.m_nLines, i, step);
        uint8_t* dst = out + uint64_t(i) * rowBytes;
        // Lines the file did not hold at opening become zeros instead of an error.
        if (line >= present) {
            std::memset(dst, 0, size_t(rowBytes));
            continue;
        }
        const uint64_t at = m_layout.LineStart(band, line) + uint64_t(s0) * sampleStep;
        // Packed samples at step 1 are read straight into the output and decoded there.
        uint8_t* target = packed ? dst : buffer.data();
        uint64_t got = 0;
        // pread may return fewer bytes than asked, so it is repeated from where it stopped. An
        // interrupted call is tried again; a result of 0 means the file ends here and is reported
        // as an error, which also keeps the loop from running forever.
        while (got < span) {
            const ssize_t n = ::pread(m_fd, target + got, size_t(span - got), off_t(at + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw CRasterError(
                    "The data file " + m_layout.m_strDataFile + " could not be read at byte " +
                    std::to_string(at + got) +
                    (n < 0 ? std::string(": ") + std::strerror(errno) : ": it ends there now"));
            got += uint64_t(n);
        }
        if (regular) {
            DecodeSamples(target, uint64_t(step) * sampleStep, dst, uint64_t(cols), m_layout.m_eType,
                          m_layout.m_eOrder);
            continue;
        }
        // Unevenly spaced columns are decoded one at a time. The buffer begins at sample s0, so
        // each position is taken relative to it; packed is false here, so the buffer does hold the
        // span.
        for (int64_t j = 0; j < cols; ++j) {
            const int64_t s = ReducedIndex(rect.m_nSample, rect.m_nSamples, j, step);
            DecodeSamples(buffer.data() + uint64_t(s - s0) * sampleStep, sampleStep,
                          dst + uint64_t(j) * width, 1, m_layout.m_eType, m_layout.m_eOrder);
        }
    }
}

void CRawRasterSource::ReadTiledRegion(int64_t band, const RasterRect& rect, int64_t step,
                                       uint8_t* out) const {
    // The tiles of a row that the rectangle crosses lie one after the other: they are read at once
    // (when they fit 64 MB, else one tile's line at a time) and serve every output row in that row.
    const uint64_t width = uint64_t(SampleBytes(m_layout.m_eType));
    const int64_t ts = m_layout.m_tiling->m_nSamples, tl = m_layout.m_tiling->m_nLines;
    const int64_t rows = ReducedCount(rect.m_nLines, step), cols = ReducedCount(rect.m_nSamples, step);
    const uint64_t rowBytes = uint64_t(cols) * width;
    const uint64_t segment = uint64_t(ts) * width, tileBytes = m_layout.TileBytes();
    // First and last tile column touched by the output samples; the samples between them lie in
    // these columns or in the ones between.
    const int64_t tc0 = ReducedIndex(rect.m_nSample, rect.m_nSamples, 0, step) / ts;
    const int64_t tc1 = ReducedIndex(rect.m_nSample, rect.m_nSamples, cols - 1, step) / ts;
    const uint64_t spanBytes = uint64_t(tc1 - tc0 + 1) * tileBytes;
    // Bounds the memory for very large tiles or wide rectangles. Otherwise the buffer holds just
    // one line of one tile.
    const bool wholeTiles = spanBytes <= (uint64_t(64) << 20);
    std::vector<uint8_t> buffer(static_cast<size_t>(wholeTiles ? spanBytes : segment));
    const int64_t present = m_vecLinesPresent[size_t(band)];
    // Fills the buffer from its beginning, replacing what was there, with the same handling of
    // short, interrupted and ended reads as ReadRegion.
    auto readAt = [&](uint64_t at, uint64_t bytes) {
        uint64_t got = 0;
        while (got < bytes) {
            const ssize_t n = ::pread(m_fd, buffer.data() + got, size_t(bytes - got), off_t(at + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw CRasterError(
                    "The data file " + m_layout.m_strDataFile + " could not be read at byte " +
                    std::to_string(at + got) +
                    (n < 0 ? std::string(": ") + std::strerror(errno) : ": it ends there now"));
            got += uint64_t(n);
        }
    };
    int64_t loadedRow = -1;
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t line = ReducedIndex(rect.m_nLine, rect.m_nLines, i, step);
        uint8_t* dst = out + uint64_t(i) * rowBytes;
        if (line >= present) {
            std::memset(dst, 0, size_t(rowBytes));
            continue;
        }
        if (wholeTiles && line / tl != loadedRow) {
            loadedRow = line / tl;
            readAt(m_layout.TileStart(band, loadedRow, tc0), spanBytes);
        }
        // Reset for each output row, since the buffered piece belongs to one line only.
        int64_t loaded = -1; // without whole tiles: the tile column whose line is in the buffer
        for (int64_t j = 0; j < cols;) {
            const int64_t s = ReducedIndex(rect.m_nSample, rect.m_nSamples, j, step);
            // The run of output samples that lie in this tile at the regular step.
            int64_t run = 1;
            // With tiles of 256 samples, s = 250 and step 4, samples 250 and 254 form a run of 2,
            // and 258 starts the next one in the following tile. A last column off the regular
            // step ends the run as well and is decoded by itself.
            while (j + run < cols &&
                   ReducedIndex(rect.m_nSample, rect.m_nSamples, j + run, step) == s + run * step &&
                   (s + run * step) / ts == s / ts)
                ++run;
            const uint8_t* src = nullptr;
            if (wholeTiles) {
                src = buffer.data() + uint64_t(s / ts - tc0) * tileBytes + uint64_t(line % tl) * segment;
            } else {
                if (s / ts != loaded) {
                    loaded = s / ts;
                    readAt(m_layout.TileStart(band, line / tl, loaded) + uint64_t(line % tl) * segment,
                           segment);
                }
                src = buffer.data();
            }
            DecodeSamples(src + uint64_t(s % ts) * width, uint64_t(step) * width, dst + uint64_t(j) * width,
                          uint64_t(run), m_layout.m_eType, m_layout.m_eOrder);
            j += run;
        }
    }
}

// The step is rounded up so that at most 2048 lines are used: 2048 lines give step 1, 2049 give 2,
// and 10000 give 5, which is 2000 lines.
int64_t SampledLineStep(int64_t lines) {
    return std::max<int64_t>(1, (lines + 2047) / 2048);
}

namespace {

// Calls fn(thread, values, count) for blocks of whole lines of the band (every line, or every
// lineStep-th), on up to kStatisticsThreads threads at once (thread numbers 0 ... BlockThreads() - 1,
// each with its own accumulator in the caller). Blocks go round the threads in turn, so progress moves
// evenly; the first error or a cancel stops every thread and is raised here.
constexpr int kStatisticsThreads = 4;

// perBlock is the number of lines in a block, and blocks the number of blocks that cover the lines
// used. With no line present blocks is 0 and one thread finds nothing to do.
struct BlockPlan {
    int64_t perBlock = 1, blocks = 0;
    int threads = 1;
};

// Lines the data file did not hold carry no values: they count in no range and no histogram.
int64_t PresentLines(const IRasterSource& source, int64_t band) {
    return std::max<int64_t>(0, std::min(source.GetLines(), source.LinesPresent(band)));
}

BlockPlan PlanBlocks(const IRasterSource& source, int64_t band, int64_t lineStep) {
    const uint64_t lineBytes = uint64_t(source.GetSamples()) * uint64_t(SampleBytes(source.GetType()));
    BlockPlan plan;
    // Sampled lines are not adjacent, so each forms its own block. Otherwise a block is about 4
    // MB, but at least one line: lines of 10000 bytes give 419 per block, and 1000 such lines make
    // 3 blocks. A block size preferred by the source replaces this when every line is read.
    plan.perBlock = lineStep > 1 ? 1 : std::max<int64_t>(1, int64_t((uint64_t(4) << 20) / lineBytes));
    if (const int64_t preferred = source.PreferredBlockLines(); preferred > 0 && lineStep == 1)
        plan.perBlock = preferred;
    const int64_t used = (PresentLines(source, band) + lineStep - 1) / lineStep;
    plan.blocks = (used + plan.perBlock - 1) / plan.perBlock;
    // Threads pay only where there is much to read: a few megabytes at least.
    const uint64_t bytes = uint64_t(used) * lineBytes;
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    plan.threads =
        bytes < (uint64_t(8) << 20) ? 1 : int(std::min<int64_t>({kStatisticsThreads, hw, plan.blocks}));
    return plan;
}

// passes and pass let several calls share one progress scale. With 500 lines used and 2 passes the
// total is 1000; pass 0 reports up to 500 and pass 1 goes on from there. The plan must come from
// PlanBlocks with the same source, band and lineStep.
template <class F>
void ForEachBlock(const IRasterSource& source, int64_t band, int64_t lineStep, const RasterProgress& progress,
                  uint64_t passes, uint64_t pass, const BlockPlan& plan, F&& fn) {
    const int64_t ns = source.GetSamples(), nl = PresentLines(source, band);
    const uint64_t lineBytes = uint64_t(ns) * uint64_t(SampleBytes(source.GetType()));
    const uint64_t used = uint64_t((nl + lineStep - 1) / lineStep);
    const uint64_t total = used * passes;
    std::atomic<uint64_t> done{used * pass};
    std::atomic<bool> stop{false};
    std::mutex mutex; // the progress callback and the first error
    std::exception_ptr error;
    bool cancelled = false;
    auto work = [&](int t) {
        try {
            std::vector<uint8_t> block(size_t(uint64_t(plan.perBlock) * lineBytes));
            // With 4 threads, thread 1 takes blocks 1, 5, 9 and so on. The split is fixed by
            // number, so no queue is needed, and stop is looked at between blocks only.
            for (int64_t k = t; k < plan.blocks && !stop.load(); k += plan.threads) {
                const int64_t l = k * plan.perBlock * lineStep;
                // The last block may be shorter than the others, and must not run into lines that
                // are not present.
                const int64_t n = lineStep > 1 ? 1 : std::min(plan.perBlock, nl - l);
                source.ReadRegion(band, {l, 0, n, ns}, 1, block.data());
                fn(t, block.data(), uint64_t(n) * uint64_t(ns));
                const uint64_t now = done.fetch_add(uint64_t(n)) + uint64_t(n);
                if (progress) {
                    // The callback runs under the lock, so it is called by one thread at a time,
                    // and not again once it has returned false. Since now is taken before the
                    // lock, values can arrive slightly out of order.
                    std::lock_guard lock(mutex);
                    if (!cancelled && !progress(now, total)) {
                        cancelled = true;
                        stop.store(true);
                    }
                }
            }
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept here
            // and raised again by the caller's thread after the join.
            std::lock_guard lock(mutex);
            if (!error)
                error = std::current_exception();
            stop.store(true);
        }
    };
    if (plan.threads <= 1) {
        work(0);
    } else {
        std::vector<std::thread> threads;
        for (int t = 0; t < plan.threads; ++t)
            threads.emplace_back(work, t);
        // All threads must have ended before error and cancelled are read and before the locals
        // they refer to go away.
        for (std::thread& th : threads)
            th.join();
    }
    if (error)
        std::rethrow_exception(error);
    if (cancelled)
        throw CRasterCancelled();
}

} // namespace

// Types with a pattern table are counted by bit pattern and their range derived from the counts,
// so a later histogram needs no second read. Other types get only a range here, and
// ComputeHistogram reads them again.
RasterStatistics ComputeStatistics(const IRasterSource& source, int64_t band, bool bSampled,
                                   const RasterProgress& progress) {
    RasterStatistics stats;
    stats.m_nLineStep = bSampled ? SampledLineStep(source.GetLines()) : 1;
    stats.m_bSampled = stats.m_nLineStep > 1;
    const RasterLayout& layout = source.GetLayout();
    // A source that names its own step for sampled reads gets one reduced read of the whole band,
    // thinned in both directions, instead of blocks of lines. The progress callback is not called
    // on this path.
    if (const int64_t step = bSampled ? source.SampledReadStep() : 0;
        step > 1 && CValueMapper::HasPatternTable(layout.m_eType)) {
        const RasterRect whole{0, 0, PresentLines(source, band), source.GetSamples()};
        const uint64_t n =
            uint64_t(ReducedCount(whole.m_nLines, step)) * uint64_t(ReducedCount(whole.m_nSamples, step));
        std::vector<uint8_t> values(size_t(n) * size_t(SampleBytes(layout.m_eType)));
        source.ReadRegion(band, whole, step, values.data());
        stats.m_bSampled = true;
        stats.m_nLineStep = step;
        // One counter per possible bit pattern: 256 for 1-byte samples, 65536 for 2-byte samples.
        stats.m_vecPatterns.assign(size_t(1) << (8 * SampleBytes(layout.m_eType)), 0);
        CValueMapper::CountBitPatterns(layout.m_eType, values.data(), n, stats.m_vecPatterns);
        stats.m_range = CValueMapper::RangeOfPatterns(layout, stats.m_vecPatterns);
        return stats;
    }
    const BlockPlan plan = PlanBlocks(source, band, stats.m_nLineStep);
    if (CValueMapper::HasPatternTable(layout.m_eType)) {
        // Each thread counts into a table of its own, so counting needs no lock; the tables are
        // added up after ForEachBlock returns.
        std::vector<std::vector<uint64_t>> patterns(
            size_t(plan.threads), std::vector<uint64_t>(size_t(1) << (8 * SampleBytes(layout.m_eType)), 0));
        ForEachBlock(source, band, stats.m_nLineStep, progress, 1, 0, plan,
                     [&](int t, const uint8_t* v, uint64_t n) {
                         CValueMapper::CountBitPatterns(layout.m_eType, v, n, patterns[size_t(t)]);
                     });
        stats.m_vecPatterns = std::move(patterns[0]);
        for (size_t t = 1; t < patterns.size(); ++t)
            for (size_t u = 0; u < stats.m_vecPatterns.size(); ++u)
                stats.m_vecPatterns[u] += patterns[t][u];
        stats.m_range = CValueMapper::RangeOfPatterns(layout, stats.m_vecPatterns);
        return stats;
    }
    // Starting from an inverted range, any value narrows it correctly, and a thread that saw no
    // usable value changes nothing in the merge.
    std::vector<std::pair<double, double>> ranges(
        size_t(plan.threads),
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
    ForEachBlock(
        source, band, stats.m_nLineStep, progress, 2, 0, plan, [&](int t, const uint8_t* v, uint64_t n) {
            CValueMapper::ExtendRange(layout, v, n, ranges[size_t(t)].first, ranges[size_t(t)].second);
        });
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto& [a, b] : ranges) {
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
    // Still inverted means no value was found, and m_range keeps its initial state.
    if (lo <= hi)
        stats.m_range = RasterRange{lo, hi};
    return stats;
}

// Scales 64-bit counts down to 32 bits by one common factor, rounded up so the largest fits. A
// largest count of 4294967296 gives factor 2. Each count is rounded up as well, so a count of 1
// stays 1 and a filled bin never looks empty.
std::vector<uint32_t> FitCounts(const std::vector<uint64_t>& counts) {
    const uint64_t most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    const uint64_t factor = most <= UINT32_MAX ? 1 : (most + UINT32_MAX - 1) / UINT32_MAX;
    std::vector<uint32_t> out(counts.size(), 0);
    for (size_t i = 0; i < counts.size(); ++i)
        out[i] = uint32_t((counts[i] + factor - 1) / factor);
    return out;
}

std::vector<uint32_t> ComputeHistogram(const IRasterSource& source, int64_t band,
                                       const RasterStatistics& stats, const std::optional<RasterRange>& range,
                                       const RasterProgress& progress) {
    std::vector<uint64_t> counts(256, 0);
    const CValueMapper mapper(source.GetLayout(), range);
    // The stored pattern counts are enough to fill the bins for any range, so nothing is read and
    // progress is not called.
    if (!stats.m_vecPatterns.empty()) {
        mapper.CountPatterns(stats.m_vecPatterns, counts.data());
        return FitCounts(counts);
    }
    // Uses the line step of the statistics, so the histogram covers the same lines as the range.
    // This is pass 1 of 2, continuing the progress of the range pass.
    const BlockPlan plan = PlanBlocks(source, band, stats.m_nLineStep);
    std::vector<std::vector<uint16_t>> mapped(size_t(plan.threads));
    std::vector<std::vector<uint64_t>> wide(size_t(plan.threads), std::vector<uint64_t>(256, 0));
    ForEachBlock(source, band, stats.m_nLineStep, progress, 2, 1, plan,
                 [&](int t, const uint8_t* v, uint64_t n) {
                     mapped[size_t(t)].resize(size_t(n));
                     // Map counts into 32-bit bins, which start at zero for each block and are
                     // added to the thread's 64-bit totals, so the sum over many blocks has room.
                     uint32_t block[256] = {};
                     mapper.Map(v, n, mapped[size_t(t)].data(), block);
                     for (size_t i = 0; i < 256; ++i)
                         wide[size_t(t)][i] += block[i];
                 });
    for (const std::vector<uint64_t>& w : wide)
        for (size_t i = 0; i < 256; ++i)
            counts[i] += w[i];
    return FitCounts(counts);
}

// The layout is checked before its sizes are multiplied. The limit is inclusive and compares
// decoded sample bytes, not the file's size: 1000 lines of 1000 samples in 3 bands of 2 bytes are
// 6000000 bytes, loaded whole if the limit is at least that.
std::shared_ptr<IRasterSource> OpenRasterSource(const RasterLayout& layout, uint64_t wholeBelowBytes) {
    if (const std::string problem = CheckRasterLayout(layout, kMaxSourceBytes); !problem.empty())
        throw CRasterError(problem);
    const uint64_t bytes = uint64_t(layout.m_nLines) * uint64_t(layout.m_nSamples) *
                           uint64_t(layout.m_nBands) * uint64_t(SampleBytes(layout.m_eType));
    if (bytes <= wholeBelowBytes)
        return std::make_shared<CMemoryRasterSource>(std::make_shared<const CRaster>(ReadRaster(layout)));
    return std::make_shared<CRawRasterSource>(layout);
}
