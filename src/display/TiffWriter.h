// Cloud-optimised GeoTIFF files: 512 x 512 tiles, deflate or ZSTD, internal overviews halving down to
// one tile, and the layout readers over a network rely on (every directory before the image data, the
// smallest overview's tiles first and the full picture's last, each level's tiles in row order, each
// tile led by its size and followed by a copy of its last four bytes, announced by the small
// structural block after the header that GDAL reads as LAYOUT=COG).
//
// The pixels are asked for tile by tile through a callback, at the reduction step of each level, so
// a picture of any size is written without being held whole: the caller reads them from wherever the
// image lives. The directories are written first with room for the tile offsets, the tiles after
// them, and the offsets filled in last; the stream must be seekable (a temporary file of CAtomicFile).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class ETiffSampleFormat : uint16_t { Unsigned = 1, Signed = 2, Float = 3 };
enum class ETiffPhotometric : uint16_t { MinIsBlack = 1, Rgb = 2, Palette = 3 };
// Deflate, libdeflate's level 1 after horizontal differencing, by measurement (bench/bench_tiff.cpp:
// an 8192 x 8192 16-bit picture of real values, one thread): deflate level 1 98.9 MB in 1.03 s, level 3
// 99.9 MB 1.61 s, level 6 100.7 MB 2.56 s; ZSTD level 1 103.5 MB 0.42 s, level 3 98.1 MB 1.20 s,
// level 6 95.2 MB 1.95 s, level 9 95.1 MB 2.52 s. At the same size the two cost about the same, and
// every TIFF reader has deflate, where ZSTD needs a recent libtiff built with it.
enum class ETiffCompression : uint16_t { Deflate = 8, Zstd = 50000 };

// One GeoTIFF key: a short value, a double or a text (the directory's three kinds).
struct CGeoKey {
    enum EKind { Short, Double, Ascii };
    uint16_t id = 0;
    EKind kind = Short;
    uint16_t shortValue = 0;
    double doubleValue = 0.0;
    std::string text;
};

struct CTiffGeoreference {
    // GDAL's order: x = [0] + column * [1] + row * [2], y = [3] + column * [4] + row * [5], for pixel
    // corners; rotation terms must be 0.
    double geoTransform[6] = {0.0, 1.0, 0.0, 0.0, 0.0, -1.0};
    std::vector<CGeoKey> keys; // any order; written sorted
};

struct CTiffDescription {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samplesPerPixel = 1;
    uint16_t bitsPerSample = 8; // 8, 16, 32 or 64
    ETiffSampleFormat sampleFormat = ETiffSampleFormat::Unsigned;
    ETiffPhotometric photometric = ETiffPhotometric::MinIsBlack;
    // Palette: 3 x 2^bits entries, all reds, then greens, then blues, 0 ... 65535.
    std::vector<uint16_t> colourMap;
    std::optional<std::string> nodata; // the GDAL_NODATA text
    std::optional<double> scale, offset;
    std::string unit;
    std::optional<CTiffGeoreference> georeference;
    ETiffCompression compression = ETiffCompression::Deflate;
    int compressionLevel = 0; // 0: the measured default (deflate 1, ZSTD 3)
    bool bPredictor = true;   // horizontal differencing of integer samples before compression
    int threads = 1;          // tiles compressed at once
    bool bBigTiff = false;    // BigTIFF also when the file would fit 4 GiB (it is whenever it might not)
};

// The pixels of the rectangle at column x, row y, w x h pixels of the picture reduced by step (its
// pixel (i, j) stands for the full picture's step x step cell at (i * step, j * step); which pixel of
// the cell it takes is the reader's choice), rows of w pixels of samplesPerPixel samples in host byte
// order, written to out. FALSE when they cannot be read; the callback keeps why.
using TiffRegionReader =
    std::function<bool(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t step, uint8_t* out)>;

// The levels a picture gets: its own size, then halves (rounded up) until both sides fit one tile.
std::vector<std::pair<uint32_t, uint32_t>> TiffLevels(uint32_t width, uint32_t height);

constexpr uint32_t kTiffTileSize = 512;

// Writes the file to out, which must be empty and seekable. Empty when written, else what went
// wrong (the stream's error flag is set for a failed write).
std::string WriteCloudOptimisedTiff(std::FILE* out, const CTiffDescription& description,
                                    const TiffRegionReader& read);
