// Tiled storage (ISIS Format = Tile) and storage by explicit steps (QUBE axes in any order, suffix
// planes between): where each value lies, the values read back, tiles and lines past the end of the
// file, and the sizes the check refuses.
#include "raster/Raster.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string WriteTemp(const std::vector<uint8_t>& bytes) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("keldan_tiles_" + std::to_string(::getpid()) + "_" + std::to_string(bytes.size()) + ".bin"))
            .string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The value stored for (band, line, sample): distinct everywhere.
uint8_t Pattern(int64_t b, int64_t l, int64_t s) {
    return uint8_t(1 + b * 71 + l * 11 + s);
}

struct TileCase {
    int64_t samples, lines, bands, tileSamples, tileLines;
};

class TiledRead : public ::testing::TestWithParam<TileCase> {};

TEST_P(TiledRead, ValuesComeFromTheirTilesAndPaddingIsDropped) {
    const TileCase c = GetParam();
    RasterLayout l;
    l.m_eType = ESampleType::UInt8;
    l.m_nSamples = c.samples;
    l.m_nLines = c.lines;
    l.m_nBands = c.bands;
    l.m_nOffset = 5;
    l.m_tiling = RasterTiling{c.tileSamples, c.tileLines};
    ASSERT_EQ(CheckRasterLayout(l), "");
    // Tiles band by band, row by row; each tile line by line, padded with 0xEE.
    std::vector<uint8_t> file(5, 0xAA);
    for (int64_t b = 0; b < c.bands; ++b)
        for (int64_t tr = 0; tr < l.TilesDown(); ++tr)
            for (int64_t tc = 0; tc < l.TilesAcross(); ++tc) {
                ASSERT_EQ(l.TileStart(b, tr, tc), file.size());
                for (int64_t k = 0; k < c.tileLines; ++k)
                    for (int64_t j = 0; j < c.tileSamples; ++j) {
                        const int64_t line = tr * c.tileLines + k, s = tc * c.tileSamples + j;
                        file.push_back(line < c.lines && s < c.samples ? Pattern(b, line, s) : 0xEE);
                    }
            }
    ASSERT_EQ(file.size(), l.m_nOffset + l.DataBytes());
    l.m_strDataFile = WriteTemp(file);
    const CRaster r = ReadRaster(l);
    for (int64_t b = 0; b < c.bands; ++b) {
        EXPECT_EQ(r.LinesPresent(b), c.lines);
        for (int64_t line = 0; line < c.lines; ++line)
            for (int64_t s = 0; s < c.samples; ++s)
                ASSERT_EQ(r.Value(b, uint64_t(line * c.samples + s)), Pattern(b, line, s))
                    << "band " << b << " line " << line << " sample " << s;
    }
    // Cut inside the second row of tiles of the last band: its first row of tiles is there.
    const uint64_t lastBand = l.TileStart(c.bands - 1, 0, 0);
    if (l.TilesDown() > 1) {
        file.resize(size_t(lastBand + l.TileBytes() * uint64_t(l.TilesAcross()) + 1));
        l.m_strDataFile = WriteTemp(file);
        const CRaster cut = ReadRaster(l);
        EXPECT_EQ(cut.LinesPresent(c.bands - 1), c.tileLines);
        if (c.bands > 1) {
            EXPECT_EQ(cut.LinesPresent(0), c.lines);
        }
    }
    std::remove(l.m_strDataFile.c_str());
}

INSTANTIATE_TEST_SUITE_P(Tiles, TiledRead,
                         ::testing::Values(TileCase{10, 7, 1, 4, 3}, TileCase{10, 7, 3, 4, 3},
                                           TileCase{8, 6, 2, 4, 3}, TileCase{5, 9, 2, 16, 4},
                                           TileCase{1, 1, 1, 128, 128}));

TEST(TiledRead, SizesThatWrapOrAreMissingAreRefused) {
    RasterLayout l;
    l.m_eType = ESampleType::Float64;
    l.m_nSamples = l.m_nLines = 100;
    l.m_tiling = RasterTiling{0, 10};
    EXPECT_NE(CheckRasterLayout(l), "");
    l.m_tiling = RasterTiling{int64_t(1) << 31, 10};
    EXPECT_NE(CheckRasterLayout(l), "");
    l.m_tiling = RasterTiling{1 << 20, 1 << 20}; // one tile of 8 TiB
    EXPECT_NE(CheckRasterLayout(l), "");
    l.m_tiling = RasterTiling{128, 128};
    EXPECT_EQ(CheckRasterLayout(l), "");
}

TEST(SteppedRead, AnyAxisOrderWithSuffixPlanes) {
    // LINE fastest, then BAND, then SAMPLE (a QUBE with AXIS_NAME = (LINE, BAND, SAMPLE)), with one
    // suffix item after each run of lines and a suffix plane after the bands.
    const int64_t ns = 4, nl = 3, nb = 2;
    const uint64_t lineStep = 1, bandStep = nl + 1, sampleStep = nb * bandStep + (nl + 1);
    RasterLayout l;
    l.m_eType = ESampleType::UInt8;
    l.m_nSamples = ns;
    l.m_nLines = nl;
    l.m_nBands = nb;
    l.m_steps = RasterSteps{sampleStep, lineStep, bandStep};
    std::vector<uint8_t> file(size_t(ns * sampleStep), 0xEE);
    for (int64_t b = 0; b < nb; ++b)
        for (int64_t line = 0; line < nl; ++line)
            for (int64_t s = 0; s < ns; ++s)
                file[size_t(uint64_t(s) * sampleStep + uint64_t(b) * bandStep + uint64_t(line))] =
                    Pattern(b, line, s);
    ASSERT_EQ(CheckRasterLayout(l), "");
    l.m_strDataFile = WriteTemp(file);
    const CRaster r = ReadRaster(l);
    for (int64_t b = 0; b < nb; ++b)
        for (int64_t line = 0; line < nl; ++line)
            for (int64_t s = 0; s < ns; ++s)
                ASSERT_EQ(r.Value(b, uint64_t(line * ns + s)), Pattern(b, line, s));
    // Cut inside the last sample column: the lines before the cut are whole.
    file.resize(size_t((ns - 1) * sampleStep + 2));
    l.m_strDataFile = WriteTemp(file);
    EXPECT_EQ(ReadRaster(l).LinesPresent(0), 2);
    // Cut before it: no line is whole, and the read says so.
    file.resize(size_t((ns - 1) * sampleStep));
    l.m_strDataFile = WriteTemp(file);
    EXPECT_THROW(ReadRaster(l), CRasterError);
    std::remove(l.m_strDataFile.c_str());
}

} // namespace
