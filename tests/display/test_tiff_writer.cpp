// The cloud-optimised TIFF writer read back by libtiff: every level's tiles hold the picture at the
// level's step (edge tiles padded), for each sample kind, with both codecs; the tiles are asked for
// one at a time; a source that fails stops the file, and through the atomic writer nothing is left.
#include "display/TiffWriter.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes TIFF files from a computed picture and reads them back with libtiff, with no reference
// files. Value gives the number at a pixel and band, and PutSample turns it into bytes of the
// wanted sample type. Source feeds these bytes to the writer, and the parameterised test computes
// them again to compare with each stored tile. A change to either helper therefore alters both
// sides alike. Further tests cover the list of level sizes, descriptions that are refused, and a
// source that fails midway while an older file exists.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp overwrites the six X's in place, so the name must be a writable array and not a
        // string literal.
        char name[] = "/tmp/keldan_tiff_XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Sample k of the full picture's pixel (x, y), written in the sample's own type.
double Value(uint64_t x, uint64_t y, uint16_t k) {
    // The remainder lies in 0 to 250, and odd bands are lowered by 60 so that they also hold
    // negative values. Pixel (1, 1) of band 1 gives 7 + 13 + 101 = 121, less 60, so 61.
    return double((x * 7 + y * 13 + k * 101) % 251) - (k % 2 ? 60.0 : 0.0);
}

template <typename T> void Put(uint8_t* out, double v) {
    const T t = static_cast<T>(v);
    // Copied by bytes because the target, a place within a byte buffer, need not be aligned for T.
    std::memcpy(out, &t, sizeof t);
}

void PutSample(const CTiffDescription& d, uint8_t* out, double v) {
    const bool real = d.sampleFormat == ETiffSampleFormat::Float;
    const bool sign = d.sampleFormat == ETiffSampleFormat::Signed;
    switch (d.bitsPerSample) {
    case 8:
        sign ? Put<int8_t>(out, v) : Put<uint8_t>(out, std::fabs(v));
        break;
    case 16:
        // The factors use much of the range without leaving it: 250 * 100 = 25000 fits a signed
        // 16-bit sample, and 250 * 200 = 50000 fits only an unsigned one.
        sign ? Put<int16_t>(out, v * 100) : Put<uint16_t>(out, std::fabs(v) * 200);
        break;
    case 32:
        // Dividing by 3 gives fractions that a detour through integers would lose. The largest
        // unsigned value, 2.5e9, is beyond the signed 32-bit range.
        real   ? Put<float>(out, v / 3)
        : sign ? Put<int32_t>(out, v * 1e6)
               : Put<uint32_t>(out, std::fabs(v) * 1e7);
        break;
    default:
        // The integer factor gives values up to 2.5e14, which need more than 32 bits. Any 64-bit
        // sample that is not real is written as signed.
        real ? Put<double>(out, v / 7) : Put<int64_t>(out, v * 1e12);
        break;
    }
}

struct Source {
    // Held by reference, so the description must outlive the source.
    const CTiffDescription& d;
    int calls = 0;
    int failAt = -1; // this call fails
    uint64_t largest = 0;
    bool operator()(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t step, uint8_t* out) {
        // The count is compared before it grows: failAt = 7 fails the eighth call, and the default
        // of -1 matches none.
        if (calls++ == failAt)
            return false;
        largest = std::max<uint64_t>(largest, uint64_t(w) * h);
        const size_t bytes = d.bitsPerSample / 8;
        // Positions come in the level's own pixels and step leads back to the full picture: column
        // 10 at step 4 shows column 40. Overviews are thus picked pixels, not averages. Samples of
        // one pixel lie side by side.
        for (uint32_t r = 0; r < h; ++r)
            for (uint32_t c = 0; c < w; ++c)
                for (uint16_t k = 0; k < d.samplesPerPixel; ++k)
                    PutSample(d, out + ((size_t(r) * w + c) * d.samplesPerPixel + k) * bytes,
                              Value(uint64_t(x + c) * step, uint64_t(y + r) * step, k));
        return true;
    }
};

struct Kind {
    const char* name;
    uint16_t bits;
    ETiffSampleFormat format;
    uint16_t samples;
    uint32_t width, height;
    ETiffCompression compression;
    bool bBig = false;
};

class TiffWriter : public ::testing::TestWithParam<Kind> {};

TEST_P(TiffWriter, EveryLevelHoldsThePictureAtItsStep) {
    const Kind& kind = GetParam();
    TempDir dir;
    const std::string path = (dir.path / "out.tif").string();
    CTiffDescription d;
    d.width = kind.width;
    d.height = kind.height;
    d.bitsPerSample = kind.bits;
    d.sampleFormat = kind.format;
    d.samplesPerPixel = kind.samples;
    d.compression = kind.compression;
    d.bBigTiff = kind.bBig;
    d.threads = 3;
    d.nodata = "-1";
    Source source{d};
    std::FILE* fp = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(fp, nullptr);
    // An empty text means success. std::ref makes the writer call this very object, so largest can
    // be read afterwards.
    EXPECT_EQ(WriteCloudOptimisedTiff(fp, d, std::ref(source)), "");
    // Closing flushes what the stream still buffers, so libtiff sees the complete file.
    std::fclose(fp);
    // One tile at a time.
    EXPECT_LE(source.largest, uint64_t(kTiffTileSize) * kTiffTileSize);

    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TIFFIsBigTIFF(tif) != 0, kind.bBig);
    const auto levels = TiffLevels(d.width, d.height);
    const size_t bytes = kind.bits / 8;
    // One buffer serves all levels, since the tile size and sample layout are expected to be the
    // same in each.
    std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)));
    std::vector<uint8_t> want(bytes);
    int level = 0;
    do {
        uint32_t w = 0, h = 0, tw = 0, th = 0;
        uint16_t bits = 0, spp = 0, format = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
        // The defaulted call supplies the standard's value, unsigned, if the tag is absent.
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
        // Stops before the list is indexed past its end if the file has more levels than expected.
        ASSERT_LT(size_t(level), levels.size());
        EXPECT_EQ(std::pair(w, h), levels[size_t(level)]);
        EXPECT_EQ(tw, kTiffTileSize);
        EXPECT_EQ(th, kTiffTileSize);
        EXPECT_EQ(bits, kind.bits);
        EXPECT_EQ(spp, kind.samples);
        EXPECT_EQ(format, uint16_t(kind.format));
        // Each level halves the one before, so level 2 shows every fourth pixel.
        const uint32_t step = 1u << level;
        int wrong = 0;
        for (uint32_t ty = 0; ty < h; ty += th)
            for (uint32_t tx = 0; tx < w; tx += tw) {
                ASSERT_GT(
                    TIFFReadEncodedTile(tif, TIFFComputeTile(tif, tx, ty, 0, 0), tile.data(), tile.size()),
                    0);
                for (uint32_t r = 0; r < th; ++r)
                    for (uint32_t c = 0; c < tw; ++c)
                        for (uint16_t k = 0; k < spp; ++k) {
                            const uint8_t* got = tile.data() + ((size_t(r) * tw + c) * spp + k) * bytes;
                            // Tiles are stored at full size even where the picture ends inside
                            // them. In the one-pixel picture everything after the first pixel is
                            // padding.
                            if (tx + c < w && ty + r < h)
                                PutSample(d, want.data(),
                                          Value(uint64_t(tx + c) * step, uint64_t(ty + r) * step, k));
                            else
                                std::fill(want.begin(), want.end(), 0); // padding
                            // Mismatches are counted and reported once per level, not once per
                            // sample. Comparing bytes demands exact values for real samples too,
                            // as both codecs are lossless.
                            wrong += std::memcmp(got, want.data(), bytes) != 0;
                        }
            }
        EXPECT_EQ(wrong, 0) << kind.name << " level " << level;
        ++level;
    } while (TIFFReadDirectory(tif));
    // Catches a file with too few levels; too many already stop the loop above.
    EXPECT_EQ(size_t(level), levels.size());
    TIFFClose(tif);
}

// Together the kinds cover pictures within one tile, ones just past a tile's edge and long narrow
// ones. 1100 by 530 gives three levels, ending at 275 by 133. The names become part of the test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TiffWriter,
    ::testing::Values(
        Kind{"u8_one_pixel", 8, ETiffSampleFormat::Unsigned, 1, 1, 1, ETiffCompression::Deflate},
        Kind{"u8_overviews", 8, ETiffSampleFormat::Unsigned, 1, 1100, 530, ETiffCompression::Deflate},
        Kind{"i8", 8, ETiffSampleFormat::Signed, 1, 300, 200, ETiffCompression::Zstd},
        Kind{"i16_three_bands", 16, ETiffSampleFormat::Signed, 3, 513, 700, ETiffCompression::Deflate},
        Kind{"u16_zstd", 16, ETiffSampleFormat::Unsigned, 1, 2049, 40, ETiffCompression::Zstd},
        Kind{"i32", 32, ETiffSampleFormat::Signed, 1, 600, 600, ETiffCompression::Deflate},
        Kind{"u32_two_bands", 32, ETiffSampleFormat::Unsigned, 2, 100, 100, ETiffCompression::Zstd},
        Kind{"f32", 32, ETiffSampleFormat::Float, 1, 520, 1030, ETiffCompression::Deflate},
        Kind{"f64", 64, ETiffSampleFormat::Float, 1, 700, 90, ETiffCompression::Zstd},
        Kind{"i64", 64, ETiffSampleFormat::Signed, 1, 64, 64, ETiffCompression::Deflate},
        Kind{"bigtiff", 16, ETiffSampleFormat::Unsigned, 2, 1500, 700, ETiffCompression::Deflate, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiffLevels, HalveUntilATileHoldsTheLevel) {
    using L = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(TiffLevels(512, 512), (L{{512, 512}}));
    // Odd sizes round up, 513 to 257, so the last pixel kept, 256 * 2 = 512, is still inside the
    // picture.
    EXPECT_EQ(TiffLevels(513, 10), (L{{513, 10}, {257, 5}}));
    EXPECT_EQ(TiffLevels(8192, 8192),
              (L{{8192, 8192}, {4096, 4096}, {2048, 2048}, {1024, 1024}, {512, 512}}));
    // A side of 1 stays 1 while the other goes on halving, until 375 fits a tile.
    EXPECT_EQ(TiffLevels(1, 3000), (L{{1, 3000}, {1, 1500}, {1, 750}, {1, 375}}));
}

TEST(TiffWriter, RefusesWhatTiffCannotHold) {
    auto written = [](CTiffDescription d) {
        std::FILE* fp = std::tmpfile();
        // This source claims success without filling anything, so each refusal must come from the
        // description itself.
        const std::string error = WriteCloudOptimisedTiff(fp, d, [](auto...) { return true; });
        const long size = std::ftell(fp);
        std::fclose(fp);
        EXPECT_EQ(size, 0) << error; // nothing written before the refusal
        return error;
    };
    // A plain small picture; each case below copies it and spoils one property.
    CTiffDescription d;
    d.width = 10;
    d.height = 10;
    CTiffDescription empty = d;
    empty.width = 0;
    EXPECT_NE(written(empty), "");
    CTiffDescription odd = d;
    odd.bitsPerSample = 12;
    EXPECT_NE(written(odd), "");
    CTiffDescription halfFloat = d;
    halfFloat.bitsPerSample = 16;
    halfFloat.sampleFormat = ETiffSampleFormat::Float;
    EXPECT_NE(written(halfFloat), "");
    CTiffDescription palette = d;
    palette.photometric = ETiffPhotometric::Palette;
    EXPECT_NE(written(palette), ""); // no colour map
    CTiffDescription rotated = d;
    rotated.georeference = CTiffGeoreference{{0, 1, 0.5, 0, 0, -1}, {}};
    EXPECT_NE(written(rotated), "");
}

TEST(TiffWriter, AFailingSourceLeavesTheOldFileThroughTheAtomicWriter) {
    TempDir dir;
    const std::string path = (dir.path / "old.tif").string();
    // The temporary stream is closed at the end of this statement, so the old text is on disk
    // before the atomic file opens.
    std::ofstream(path) << "old contents";
    CTiffDescription d;
    d.width = 2000;
    d.height = 1500;
    Source source{d};
    // The picture needs more than eight tiles, so the failure comes after some have already been
    // delivered.
    source.failAt = 7;
    CAtomicFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(WriteCloudOptimisedTiff(file.Stream(), d, std::ref(source)), "the picture could not be read");
    file.Abort();
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old contents");
    // Only the old file is left in the folder: the atomic writer's working file is gone as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

} // namespace
