// Raster sources and the tile cache: every sample type, byte order and band storage read by region and
// at reduced steps, against the stored values by the rule (sample i*F + F/2 of each cell); the lazy
// source and the cache agree with the in-memory raster; short, truncated and replaced files; the
// cache's bound in bytes and in resident memory; statistics exact and sampled; cancel.
#include "raster/Raster.h"
#include "raster/RasterSource.h"
#include "raster/TileCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Declare it before the sources that read from it: destruction runs in reverse order, so the files
// are closed before the folder goes.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/keldan-source-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() {
        // With an error_code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string p = (path / name).string();
        // The temporary stream closes at the end of the statement, so a source may open the file
        // at once. A name used again is overwritten, as the loops that write "short" or "stats"
        // rely on.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
};

// A layout and its file: value (band b, line l, sample s) is a pattern of the three, stored as the
// type and byte order say, framed with prefixes and suffixes of 0xEE bytes.
struct Fixture {
    // Make leaves m_strDataFile empty; the test sets it after writing the file.
    RasterLayout layout;
    std::vector<uint8_t> file;
    // Expected host values of each band, C order.
    std::vector<std::vector<uint8_t>> bands;
};

// Writes one value twice: to host as memory holds it, and to out as the file does. Any order but
// Msb is stored low byte first.
void Store(ESampleType type, EByteOrder order, uint64_t pattern, uint8_t* out, uint8_t* host) {
    const int w = SampleBytes(type);
    uint8_t le[8] = {};
    if (type == ESampleType::Float32) {
        // Dividing by 8 is exact in binary, so nothing is rounded: pattern 1009 gives -8991 / 8 =
        // -1123.875. The values are finite, with no NaN to upset a comparison.
        const float f = float(int64_t(pattern % 20000) - 10000) / 8.0f;
        std::memcpy(le, &f, 4);
    } else if (type == ESampleType::Float64) {
        const double d = double(int64_t(pattern % 200000) - 100000) / 16.0;
        std::memcpy(le, &d, 8);
    } else {
        // The product spreads small patterns over the higher bytes, so that wide types don't
        // consist mostly of zeros. The multiplier is odd, so patterns that differ in their low w
        // bytes still differ after the cut to w bytes.
        const uint64_t v = pattern * 2654435761u;
        std::memcpy(le, &v, size_t(w));
    }
    std::memcpy(host, le, size_t(w));
    // For Msb the bytes are reversed: 02 01 in memory becomes 01 02 in the file.
    for (int i = 0; i < w; ++i)
        out[i] = order == EByteOrder::Msb ? le[w - 1 - i] : le[i];
}

Fixture Make(ESampleType type, EByteOrder order, EBandStorage storage, int64_t lines, int64_t samples,
             int64_t bands, int64_t prefix, int64_t suffix) {
    Fixture f;
    RasterLayout& l = f.layout;
    l.m_strFormat = "pds3";
    l.m_eType = type;
    l.m_eOrder = order;
    l.m_eStorage = storage;
    l.m_nLines = lines;
    l.m_nSamples = samples;
    l.m_nBands = bands;
    l.m_nLinePrefix = prefix;
    l.m_nLineSuffix = suffix;
    l.m_nOffset = 7;
    const uint64_t w = uint64_t(SampleBytes(type));
    // Everything starts as 0xEE and only samples are overwritten, so the leading 7 bytes, prefixes
    // and suffixes keep it, and a read at the wrong place picks it up.
    f.file.assign(size_t(l.m_nOffset + l.DataBytes()), 0xEE);
    f.bands.assign(size_t(bands), std::vector<uint8_t>(size_t(uint64_t(lines * samples) * w)));
    for (int64_t b = 0; b < bands; ++b)
        for (int64_t y = 0; y < lines; ++y)
            for (int64_t x = 0; x < samples; ++x) {
                // The position comes from the layout's own arithmetic. These tests therefore check
                // that the readers agree with the layout; Framed in test_raster.cpp places its
                // bytes by hand.
                const uint64_t at = l.LineStart(b, y) + uint64_t(x) * l.SampleStep();
                // The multipliers keep neighbouring lines and bands apart: while a line has fewer
                // than 1009 samples, no two adjacent lines share a pattern.
                Store(type, order, uint64_t(b * 1000003 + y * 1009 + x), f.file.data() + at,
                      f.bands[size_t(b)].data() + uint64_t(y * samples + x) * w);
            }
    return f;
}

// What ReadRegion must give by the rule, from the expected host values.
std::vector<uint8_t> Expected(const Fixture& f, int64_t band, const RasterRect& r, int64_t step) {
    const uint64_t w = uint64_t(SampleBytes(f.layout.m_eType));
    const int64_t rows = ReducedCount(r.m_nLines, step), cols = ReducedCount(r.m_nSamples, step);
    std::vector<uint8_t> out(size_t(uint64_t(rows * cols) * w));
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            int64_t y = r.m_nLine + i * step + step / 2, x = r.m_nSample + j * step + step / 2;
            y = std::min(y, r.m_nLine + r.m_nLines - 1);
            x = std::min(x, r.m_nSample + r.m_nSamples - 1);
            std::memcpy(out.data() + uint64_t(i * cols + j) * w,
                        f.bands[size_t(band)].data() + uint64_t(y * f.layout.m_nSamples + x) * w, w);
        }
    return out;
}

std::vector<uint8_t> Read(const IRasterSource& s, int64_t band, const RasterRect& r, int64_t step) {
    // ReadRegion writes into the caller's buffer, which must hold the reduced rows times columns
    // at the sample width. A ReducedCount that disagreed with the source would make this the wrong
    // size.
    std::vector<uint8_t> out(
        size_t(uint64_t(ReducedCount(r.m_nLines, step) * ReducedCount(r.m_nSamples, step)) *
               uint64_t(SampleBytes(s.GetType()))));
    s.ReadRegion(band, r, step, out.data());
    return out;
}

// test_raster.cpp has another struct of this name; the unnamed namespaces keep the two apart.
struct StorageCase {
    EBandStorage storage;
    int64_t bands, prefix, suffix;
};

TEST(RasterSource, EveryTypeOrderAndStorageAtEveryStep) {
    const ESampleType types[] = {ESampleType::UInt8,  ESampleType::Int8,   ESampleType::UInt16,
                                 ESampleType::Int16,  ESampleType::UInt32, ESampleType::Int32,
                                 ESampleType::UInt64, ESampleType::Int64,  ESampleType::Float32,
                                 ESampleType::Float64};
    const StorageCase storages[] = {{EBandStorage::Bsq, 1, 0, 0},
                                    {EBandStorage::Bsq, 2, 3, 2},
                                    {EBandStorage::Bil, 3, 4, 1},
                                    {EBandStorage::Bip, 3, 0, 5}};
    TempDir dir;
    CTileCache cache(64 * 1024); // far below the images: tiles come and go
    int n = 0;
    for (ESampleType type : types)
        for (EByteOrder order : {EByteOrder::Msb, EByteOrder::Lsb})
            for (const StorageCase& sc : storages) {
                SCOPED_TRACE(std::string(SampleTypeName(type)) + " " + ByteOrderName(order) + " " +
                             BandStorageName(sc.storage) + " bands " + std::to_string(sc.bands));
                // 37 and 53 are prime, so no step above 1 and no tile side of 16 divides them, and
                // the last tiles and cells are partial ones.
                Fixture f = Make(type, order, sc.storage, 37, 53, sc.bands, sc.prefix, sc.suffix);
                f.layout.m_strDataFile = dir.Write("img" + std::to_string(n++), f.file);
                const auto raw = std::make_shared<CRawRasterSource>(f.layout);
                const auto memory =
                    std::make_shared<CMemoryRasterSource>(std::make_shared<CRaster>(ReadRaster(f.layout)));
                // Both cached sources share one cache and ask for the same bands and tiles, so a
                // tile must be filed under its source as well.
                const CCachedRasterSource cached(raw, cache, 16);
                const CCachedRasterSource cachedMemory(memory, cache, 16);
                const IRasterSource* sources[] = {raw.get(), memory.get(), &cached, &cachedMemory};
                for (int64_t b = 0; b < sc.bands; ++b)
                    for (int64_t step : {1, 2, 3, 4, 8, 32, 64})
                        for (const RasterRect& r : {RasterRect{0, 0, 37, 53}, RasterRect{4, 8, 20, 33},
                                                    RasterRect{5, 3, 1, 1}, RasterRect{36, 0, 1, 53}}) {
                            // The expected block is built from the fixture's own values, not from
                            // one of the sources, so an error common to all four would still show.
                            // Steps 32 and 64 make a cell larger than a 16-sample tile.
                            const std::vector<uint8_t> want = Expected(f, b, r, step);
                            for (const IRasterSource* s : sources)
                                ASSERT_EQ(Read(*s, b, r, step), want)
                                    << "band " << b << " step " << step << " rect " << r.m_nLine << ","
                                    << r.m_nSample;
                        }
            }
}

TEST(RasterSource, RegionOutsideTheImageIsRefused) {
    TempDir dir;
    Fixture f = Make(ESampleType::UInt8, EByteOrder::Msb, EBandStorage::Bsq, 4, 4, 1, 0, 0);
    f.layout.m_strDataFile = dir.Write("img", f.file);
    const CRawRasterSource raw(f.layout);
    uint8_t out[64];
    for (const RasterRect& r :
         {RasterRect{0, 0, 5, 4}, RasterRect{-1, 0, 1, 1}, RasterRect{3, 3, 2, 1}, RasterRect{0, 0, 0, 1}})
        EXPECT_THROW(raw.ReadRegion(0, r, 1, out), CRasterError);
    EXPECT_THROW(raw.ReadRegion(1, {0, 0, 1, 1}, 1, out), CRasterError);
    // A step of 0 has no cells and would end in a division by zero, so it is refused like a bad
    // region.
    EXPECT_THROW(raw.ReadRegion(0, {0, 0, 1, 1}, 0, out), CRasterError);
}

TEST(RasterSource, ShortFileKeepsTheLinesPresentAsTheWholeReadDoes) {
    TempDir dir;
    for (const StorageCase& sc :
         {StorageCase{EBandStorage::Bsq, 2, 0, 0}, StorageCase{EBandStorage::Bil, 2, 2, 2},
          StorageCase{EBandStorage::Bip, 3, 1, 0}}) {
        Fixture f =
            Make(ESampleType::Int16, EByteOrder::Lsb, sc.storage, 10, 6, sc.bands, sc.prefix, sc.suffix);
        // The cut falls differently for each storage. For Bsq, 247 bytes become 164: after the
        // 7-byte offset band 0 keeps all 10 lines of 12 bytes, and the 37 bytes left give band 1
        // three whole lines.
        f.file.resize(f.file.size() * 2 / 3);
        f.layout.m_strDataFile = dir.Write("short", f.file);
        const CRawRasterSource raw(f.layout);
        const auto whole = std::make_shared<const CRaster>(ReadRaster(f.layout));
        const CMemoryRasterSource memory(whole);
        for (int64_t b = 0; b < sc.bands; ++b) {
            EXPECT_EQ(raw.LinesPresent(b), whole->LinesPresent(b));
            // Compares the missing lines too, so both sources must fill them alike.
            EXPECT_EQ(Read(raw, b, raw.Whole(), 1), Read(memory, b, memory.Whole(), 1));
        }
    }
}

TEST(RasterSource, FileCutShortOrReplacedWhileOpenIsToldAtTheNextRead) {
    TempDir dir;
    Fixture f = Make(ESampleType::UInt16, EByteOrder::Msb, EBandStorage::Bsq, 64, 64, 1, 0, 0);
    f.layout.m_strDataFile = dir.Write("img", f.file);
    {
        // The block ends this source's life before the second half opens its own file.
        const CRawRasterSource raw(f.layout);
        EXPECT_EQ(Read(raw, 0, raw.Whole(), 1), Expected(f, 0, raw.Whole(), 1));
        fs::resize_file(f.layout.m_strDataFile, 100);
        try {
            (void)Read(raw, 0, {60, 0, 4, 64}, 1);
            FAIL() << "no error";
        } catch (const CRasterError& e) {
            EXPECT_NE(std::string(e.what()).find("shorter than when it was opened"), std::string::npos)
                << e.what();
        }
    }
    f.layout.m_strDataFile = dir.Write("img2", f.file);
    const CRawRasterSource raw(f.layout);
    const std::string other = dir.Write("other", f.file);
    // The new file has the same size and content, and the open handle still reaches the old one.
    // Only a look at which file the path now names can reveal the change.
    fs::rename(other, f.layout.m_strDataFile);
    try {
        (void)Read(raw, 0, {0, 0, 1, 1}, 1);
        FAIL() << "no error";
    } catch (const CRasterError& e) {
        EXPECT_NE(std::string(e.what()).find("replaced or removed"), std::string::npos) << e.what();
    }
}

// Reads the process's resident size in kB from Linux's /proc. The result is 0 where that file or
// its VmRSS line is absent.
long ResidentKB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        // Skips the rest of the line, so the next word read is again a key.
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

TEST(TileCache, BoundInBytesAndInResidentMemoryOverAFileSeveralTimesItsSize) {
    TempDir dir;
    // 48 MB of 16-bit values through a 4 MB cache, read twice over at two levels.
    RasterLayout l;
    l.m_eType = ESampleType::UInt16;
    l.m_nLines = 4096;
    l.m_nSamples = 6144;
    l.m_strDataFile = (dir.path / "big").string();
    {
        std::ofstream out(l.m_strDataFile, std::ios::binary);
        std::vector<char> line(size_t(l.m_nSamples) * 2);
        // Written line by line, so the test never holds the 48 MB itself and can't raise the
        // resident size measured later.
        for (int64_t y = 0; y < l.m_nLines; ++y) {
            for (size_t i = 0; i < line.size(); ++i)
                line[i] = char((y + int64_t(i)) & 0xFF);
            out.write(line.data(), std::streamsize(line.size()));
        }
    }
    // A tile of 256 x 256 16-bit values takes 128 KB, so 32 fit. One block of 256 full lines needs
    // 6144 / 256 = 24 of them, and moving down the image must evict.
    CTileCache cache(4 << 20);
    const CCachedRasterSource cached(std::make_shared<CRawRasterSource>(l), cache, 256);
    // Taken after the file is written and before block is allocated, so the growth includes the 3
    // MB of block.
    const long before = ResidentKB();
    std::vector<uint8_t> block(size_t(256 * l.m_nSamples * 2));
    uint64_t sum = 0;
    // By the second pass the tiles of the first lines are long evicted and have to be read again.
    for (int pass = 0; pass < 2; ++pass)
        for (int64_t step : {1, 4})
            for (int64_t y = 0; y + 256 * step <= l.m_nLines; y += 256 * step) {
                // At step 4 the region is 1024 lines tall but still comes out as 256 rows, a
                // quarter as wide, so the same block is large enough.
                cached.ReadRegion(0, {y, 0, 256 * step, l.m_nSamples}, step, block.data());
                sum += block[100];
                // Checked after each read, since a bound that held only at the end could hide a
                // peak in between.
                EXPECT_LE(cache.GetBytes(), cache.GetMaxBytes());
            }
    EXPECT_GT(sum, 0u);
    EXPECT_GT(cache.GetMisses(), 0u);
    // The resident size grew by the cache, the block and some slack, far below the file's 48 MB. (Under
    // AddressSanitizer freed tiles wait in its quarantine, resident, and ThreadSanitizer's shadow memory
    // counts every allocation over again, so only the byte bound is checked there.)
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(ResidentKB() - before, 20 * 1024);
#else
    (void)before;
#endif
    EXPECT_LE(cache.GetBytes(), uint64_t(4 << 20));
}

TEST(TileCache, LeastRecentlyUsedGoesFirstAndHeldTilesStayValid) {
    // The limit counts the bytes of the values: three tiles of 100 fill it exactly. The first
    // number of a key is its source, as DropSource below shows.
    CTileCache cache(300);
    auto tile = [](size_t bytes) {
        auto t = std::make_shared<RasterTile>();
        t->m_vecValues.assign(bytes, 1);
        return t;
    };
    cache.Insert({1, 0, 1, 0, 0}, tile(100));
    cache.Insert({1, 0, 1, 0, 1}, tile(100));
    cache.Insert({1, 0, 1, 0, 2}, tile(100));
    // Find does two things here: it moves tile 0 to the front, which leaves tile 1 the oldest, and
    // it returns a shared pointer that keeps the tile alive after eviction.
    const auto held = cache.Find({1, 0, 1, 0, 0}); // now the most recent
    cache.Insert({1, 0, 1, 0, 3}, tile(100));
    EXPECT_EQ(cache.Find({1, 0, 1, 0, 1}), nullptr);
    EXPECT_NE(cache.Find({1, 0, 1, 0, 0}), nullptr);
    EXPECT_EQ(cache.GetBytes(), 300u);
    // Smaller than any one tile, so lowering the limit evicts at once and empties the cache. The
    // tile in held is still whole, as a reader in the middle of a copy would need.
    cache.SetMaxBytes(50);
    EXPECT_EQ(cache.GetTileCount(), 0u);
    EXPECT_EQ(held->m_vecValues.size(), 100u);
    cache.SetMaxBytes(1000);
    cache.Insert({2, 0, 1, 0, 0}, tile(10));
    cache.Insert({3, 0, 1, 0, 0}, tile(10));
    cache.DropSource(2);
    EXPECT_EQ(cache.GetTileCount(), 1u);
    EXPECT_EQ(cache.GetBytes(), 10u);
}

TEST(TileCache, SizeFromTheEnvironment) {
    ::setenv("KELDAN_CACHE_MB", "3", 1);
    EXPECT_EQ(ConfiguredCacheBytes(), uint64_t(3) << 20);
    ::setenv("KELDAN_CACHE_MB", "junk", 1);
    ::setenv("KELDAN_INI", "/nonexistent/keldan-test.ini", 1);
    // Text that isn't a number is passed over, and KELDAN_INI names an absent file so that no real
    // profile can supply a size. What remains is the default of 512 MB.
    EXPECT_EQ(ConfiguredCacheBytes(), uint64_t(512) << 20);
    ::unsetenv("KELDAN_CACHE_MB");
    ::setenv("KELDAN_TILE_SIZE", "32", 1);
    EXPECT_EQ(ConfiguredTileSize(), 32);
    ::unsetenv("KELDAN_TILE_SIZE");
    EXPECT_EQ(ConfiguredTileSize(), 512);
}

TEST(RasterStatistics, ExactMatchesTheWholeRasterAndSampledReadsEveryNthLine) {
    TempDir dir;
    for (ESampleType type :
         {ESampleType::UInt16, ESampleType::Int8, ESampleType::Float32, ESampleType::Int32}) {
        SCOPED_TRACE(SampleTypeName(type));
        // More than 2048 lines, so that sampling has lines to skip, and two bands interleaved by
        // line, so that a band's lines don't lie next to each other.
        Fixture f = Make(type, EByteOrder::Msb, EBandStorage::Bil, 5000, 7, 2, 0, 0);
        // Makes 0 a special constant, which both the lazy and the whole-raster path must leave
        // out.
        f.layout.m_vecSpecial = {0};
        f.layout.m_strDataFile = dir.Write("stats", f.file);
        const CRaster whole = ReadRaster(f.layout);
        const CRawRasterSource raw(f.layout);
        for (int64_t b = 0; b < 2; ++b) {
            const RasterStatistics exact = ComputeStatistics(raw, b, false);
            EXPECT_FALSE(exact.m_bSampled);
            ASSERT_TRUE(exact.m_range);
            EXPECT_EQ(exact.m_range->m_fLo, whole.ValidRange(b)->m_fLo);
            EXPECT_EQ(exact.m_range->m_fHi, whole.ValidRange(b)->m_fHi);
            // The histogram is the one the display path counts.
            std::vector<uint32_t> counts(256, 0);
            CDisplayMapper(whole, b, exact.m_range).CountHistogram(counts.data());
            // The histogram takes the range as an argument, so it is a second read after the
            // statistics. The same range goes to the mapper above, or the bins would not
            // correspond.
            EXPECT_EQ(ComputeHistogram(raw, b, exact, exact.m_range), counts);

            const RasterStatistics sampled = ComputeStatistics(raw, b, true);
            EXPECT_TRUE(sampled.m_bSampled);
            EXPECT_EQ(sampled.m_nLineStep, 3); // ceil(5000 / 2048)
            // Its range: that of lines 0, 3, 6 ...
            double lo = 1e300, hi = -1e300;
            std::vector<uint8_t> line(size_t(7 * SampleBytes(type)));
            for (int64_t y = 0; y < 5000; y += 3) {
                raw.ReadRegion(b, {y, 0, 1, 7}, 1, line.data());
                // Widens lo and hi in place by the line's valid values. The layout tells it the
                // type and the special constants, since the line is only bytes in host order.
                CValueMapper::ExtendRange(f.layout, line.data(), 7, lo, hi);
            }
            ASSERT_TRUE(sampled.m_range);
            EXPECT_EQ(sampled.m_range->m_fLo, lo);
            EXPECT_EQ(sampled.m_range->m_fHi, hi);
        }
    }
}

// A data file that ends early: the missing lines count in neither the range nor the histogram, as
// in the whole raster's display path.
TEST(RasterStatistics, MissingLinesCountNowhere) {
    TempDir dir;
    for (ESampleType type : {ESampleType::Int16, ESampleType::Float32}) {
        SCOPED_TRACE(SampleTypeName(type));
        Fixture f = Make(type, EByteOrder::Lsb, EBandStorage::Bsq, 40, 6, 1, 0, 0);
        // Both types keep 9 whole lines: for Int16, 487 / 4 = 121 bytes, less the offset of 7, is
        // 9.5 lines of 12 bytes.
        f.file.resize(f.file.size() / 4); // about 10 of 40 lines
        f.layout.m_strDataFile = dir.Write("short", f.file);
        const CRaster whole = ReadRaster(f.layout);
        const CRawRasterSource raw(f.layout);
        // With no line or every line present the comparisons below would prove nothing about
        // missing ones.
        ASSERT_GT(whole.LinesPresent(0), 0);
        ASSERT_LT(whole.LinesPresent(0), 40);
        ASSERT_EQ(raw.LinesPresent(0), whole.LinesPresent(0));
        const RasterStatistics exact = ComputeStatistics(raw, 0, false);
        ASSERT_TRUE(exact.m_range);
        EXPECT_EQ(exact.m_range->m_fLo, whole.ValidRange(0)->m_fLo);
        EXPECT_EQ(exact.m_range->m_fHi, whole.ValidRange(0)->m_fHi);
        std::vector<uint32_t> counts(256, 0);
        CDisplayMapper(whole, 0, exact.m_range).CountHistogram(counts.data());
        const std::vector<uint32_t> got = ComputeHistogram(raw, 0, exact, exact.m_range);
        EXPECT_EQ(got, counts);
        uint64_t total = 0;
        for (uint32_t n : got)
            total += n;
        // At most 9 * 6 = 54 values. Counting the zero-filled lines as well could bring it to 240.
        EXPECT_LE(total, uint64_t(whole.LinesPresent(0)) * 6u);
    }
}

TEST(RasterStatistics, ProgressIsToldAndCancelStopsTheRead) {
    TempDir dir;
    Fixture f = Make(ESampleType::Float32, EByteOrder::Lsb, EBandStorage::Bsq, 3000, 400, 1, 0, 0);
    f.layout.m_strDataFile = dir.Write("cancel", f.file);
    const CRawRasterSource raw(f.layout);
    uint64_t last = 0, calls = 0;
    // The callback's result steers the read: true goes on, false cancels. The amount done may stay
    // the same between calls but must not go back or pass the total.
    ComputeStatistics(raw, 0, false, [&](uint64_t done, uint64_t total) {
        EXPECT_LE(done, total);
        EXPECT_GE(done, last);
        last = done;
        ++calls;
        return true;
    });
    EXPECT_GT(calls, 0u);
    uint64_t stoppedAt = 0;
    EXPECT_THROW(ComputeStatistics(raw, 0, false,
                                   [&](uint64_t done, uint64_t total) {
                                       stoppedAt = done;
                                       // Asks to stop at the first report of a quarter or more.
                                       // The cancel reaches the caller as an exception, so
                                       // half-finished statistics can't be mistaken for a result.
                                       return done < total / 4;
                                   }),
                 CRasterCancelled);
    EXPECT_LT(stoppedAt, 3000u * 2);
}

TEST(RasterSource, OpenChoosesTheWholeReadBelowTheBoundAndTheLazySourceAbove) {
    TempDir dir;
    Fixture f = Make(ESampleType::UInt8, EByteOrder::Msb, EBandStorage::Bsq, 16, 16, 1, 0, 0);
    f.layout.m_strDataFile = dir.Write("img", f.file);
    // The bound includes its own value: the data is 16 * 16 = 256 bytes, read whole at 256 and
    // lazily at 255. The 7 bytes before the data don't count, though the file has 263.
    EXPECT_NE(dynamic_cast<CMemoryRasterSource*>(OpenRasterSource(f.layout, 256).get()), nullptr);
    EXPECT_NE(dynamic_cast<CRawRasterSource*>(OpenRasterSource(f.layout, 255).get()), nullptr);
    // A lazy source describes sizes that no whole copy could hold; the file tells what is present.
    RasterLayout huge = f.layout;
    // Now 100000 * 100000 * 8 bytes, 80 GB, described over the same 263-byte file. One line alone
    // would be 800000 bytes, so none is present.
    huge.m_eType = ESampleType::Float64;
    huge.m_nLines = huge.m_nSamples = 100000;
    const auto source = OpenRasterSource(huge, 1 << 20);
    EXPECT_EQ(source->LinesPresent(0), 0);
    std::vector<uint8_t> out(8 * 4);
    // The last corner lies some 80 GB into the data, beyond 32-bit offsets. Lines that were
    // missing at opening read as zeros and raise no error.
    source->ReadRegion(0, {99998, 99998, 2, 2}, 1, out.data());
    EXPECT_EQ(out, std::vector<uint8_t>(32, 0));
}

} // namespace
