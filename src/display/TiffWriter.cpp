/*
 * Writes a tiled TIFF with reduced copies of the picture, its directories placed before the pixel
 * data. The description is checked first, then the levels and their directory entries are built
 * and given fixed file positions. Header and directories go out with zeros in the tile arrays,
 * because the compressed sizes are not known yet. The tiles follow, read in turn and compressed in
 * batches, and their places are collected in each Level. At the end the arrays are written over
 * the zeros, so an entry's size must not change once positions are given out.
 */
#include "display/TiffWriter.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <sys/types.h>
#include <thread>
#include <zstd.h>

namespace {

// Field types of the directory entries.
constexpr uint16_t kAscii = 2, kShort = 3, kLong = 4, kDouble = 12, kLong8 = 16;

// Tags, in the order the directory lists them.
constexpr uint16_t kNewSubfileType = 254, kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258,
                   kCompression = 259, kPhotometric = 262, kSamplesPerPixel = 277, kPlanarConfig = 284,
                   kPredictor = 317, kColorMap = 320, kTileWidth = 322, kTileLength = 323, kTileOffsets = 324,
                   kTileByteCounts = 325, kExtraSamples = 338, kSampleFormat = 339, kModelPixelScale = 33550,
                   kModelTiepoint = 33922, kGeoKeyDirectory = 34735, kGeoDoubleParams = 34736,
                   kGeoAsciiParams = 34737, kGdalMetadata = 42112, kGdalNodata = 42113;

// One directory entry before it has a place in the file. The count is in values, not bytes: three
// shorts have count 3 and 6 bytes. Whether the bytes sit in the entry itself or elsewhere is
// decided by their size when positions are laid out.
struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint64_t count = 0;
    std::vector<uint8_t> bytes; // the values in host byte order, the file's order
};

template <typename T> void Append(std::vector<uint8_t>& out, T value) {
    // The value is copied in the machine's own byte order, which is why the file header must name
    // that same order.
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

Entry Shorts(uint16_t tag, const std::vector<uint16_t>& values) {
    Entry e{tag, kShort, values.size(), {}};
    for (uint16_t v : values)
        Append(e.bytes, v);
    return e;
}

Entry Long(uint16_t tag, uint32_t value) {
    Entry e{tag, kLong, 1, {}};
    Append(e.bytes, value);
    return e;
}

Entry Doubles(uint16_t tag, const std::vector<double>& values) {
    Entry e{tag, kDouble, values.size(), {}};
    for (double v : values)
        Append(e.bytes, v);
    return e;
}

Entry Ascii(uint16_t tag, const std::string& text) {
    // The count takes in the closing zero byte, as TIFF texts require: "nan" has count 4.
    Entry e{tag, kAscii, text.size() + 1, {}};
    e.bytes.assign(text.begin(), text.end());
    e.bytes.push_back(0);
    return e;
}

// The three GeoTIFF tags of the keys: the directory of shorts, the doubles and the texts, each text
// ended by '|' as the format has it.
void AddGeoKeys(std::vector<Entry>& entries, std::vector<CGeoKey> keys) {
    // GeoTIFF wants the keys in ascending order of id. The stable sort leaves keys of equal id in
    // the order given.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const CGeoKey& a, const CGeoKey& b) { return a.id < b.id; });
    // The directory's own header: version 1, revision 1.0, then the number of keys. Four shorts
    // for each key follow.
    std::vector<uint16_t> directory = {1, 1, 0, static_cast<uint16_t>(keys.size())};
    std::vector<double> doubles;
    std::string ascii;
    for (const CGeoKey& k : keys) {
        switch (k.kind) {
        case CGeoKey::Short:
            // Location 0 says that the fourth short is the value itself.
            directory.insert(directory.end(), {k.id, 0, 1, k.shortValue});
            break;
        case CGeoKey::Double:
            // The index is taken before the value is added, so the first double gets 0 and the
            // second 1.
            directory.insert(directory.end(),
                             {k.id, kGeoDoubleParams, 1, static_cast<uint16_t>(doubles.size())});
            doubles.push_back(k.doubleValue);
            break;
        case CGeoKey::Ascii: {
            // The key's count says where its text ends, so a '|' inside it (GDAL's "GCS Name = ...|")
            // stays part of it.
            const std::string& text = k.text;
            // Count and start are in characters of the joined text, the '|' counted: "WGS 84" as
            // the first text has count 7 and start 0, and the next one starts at 7.
            directory.insert(directory.end(), {k.id, kGeoAsciiParams, static_cast<uint16_t>(text.size() + 1),
                                               static_cast<uint16_t>(ascii.size())});
            ascii += text + "|";
            break;
        }
        }
    }
    entries.push_back(Shorts(kGeoKeyDirectory, directory));
    if (!doubles.empty())
        entries.push_back(Doubles(kGeoDoubleParams, doubles));
    if (!ascii.empty())
        entries.push_back(Ascii(kGeoAsciiParams, ascii));
}

std::string Number(double value) {
    // Settled before the search below, since a NaN equals nothing and would never be found to read
    // back.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    // The shortest text that reads back as the same double.
    for (int precision = 1; precision < 17; ++precision) {
        char shorter[40];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, value);
        // For 0.1 this already holds with one digit and gives "0.1", where 17 digits would give
        // "0.10000000000000001". A value that needs all 17 falls through to the long text.
        if (std::strtod(shorter, nullptr) == value)
            return shorter;
    }
    return text;
}

std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The scaling as GDAL's own metadata tag carries it: items of role offset, scale and unittype.
std::string GdalMetadata(const CTiffDescription& d) {
    std::string items;
    // Offset, scale and unit are held once for the whole picture, but the items are per sample, so
    // they are repeated with each sample's number, counted from 0.
    for (uint16_t s = 0; s < d.samplesPerPixel; ++s) {
        const std::string sample = std::to_string(s);
        if (d.offset)
            items += "  <Item name=\"OFFSET\" sample=\"" + sample + "\" role=\"offset\">" +
                     Number(*d.offset) + "</Item>\n";
        if (d.scale)
            items += "  <Item name=\"SCALE\" sample=\"" + sample + "\" role=\"scale\">" + Number(*d.scale) +
                     "</Item>\n";
        if (!d.unit.empty())
            items += "  <Item name=\"UNITTYPE\" sample=\"" + sample + "\" role=\"unittype\">" +
                     XmlEscaped(d.unit) + "</Item>\n";
    }
    // An empty text tells the caller to leave the tag out altogether.
    return items.empty() ? std::string() : "<GDALMetadata>\n" + items + "</GDALMetadata>\n";
}

// One resolution of the picture. A step of 4 means that one pixel here stands for 4 full-size
// pixels in each direction; across and down count tiles. The offsets and counts fill up as the
// tiles are written and replace the zeros in the entries' arrays at the end.
struct Level {
    uint32_t width = 0, height = 0, step = 1;
    uint32_t across = 0, down = 0;
    std::vector<Entry> entries;
    uint64_t ifdPosition = 0;
    uint64_t offsetsPosition = 0, countsPosition = 0; // where the two tile arrays are in the file
    std::vector<uint64_t> offsets;
    std::vector<uint32_t> counts;
};

// Horizontal differencing, row by row, in the samples' own width (wrapping as unsigned numbers do).
template <typename T> void Difference(uint8_t* tile, uint32_t samplesPerRow, uint32_t spp) {
    for (uint32_t row = 0; row < kTiffTileSize; ++row) {
        T* s = reinterpret_cast<T*>(tile) + static_cast<size_t>(row) * samplesPerRow;
        // Runs from right to left so that the left neighbour still has its original value: 10 12
        // 15 with one sample per pixel becomes 10 2 3. The first pixel of a row stays as it is. In
        // 8 bits, 4 after 250 gives 10, and a reader's wrapping sum restores 4. The loop's end
        // relies on spp being at least 1.
        for (uint32_t i = samplesPerRow - 1; i >= spp; --i)
            s[i] = static_cast<T>(s[i] - s[i - spp]);
    }
}

// Owns one compression context, of the library its kind selects, and reuses it from tile to tile.
// A context serves one thread at a time, so each worker gets its own object.
class CCompressor {
public:
    // A failed allocation is not reported here: the pointer stays null and Compress then returns
    // false. Level 0 means the default, which is 1 for Deflate and, in Compress, 3 for Zstandard.
    CCompressor(ETiffCompression kind, int level) : m_kind(kind), m_level(level) {
        if (kind == ETiffCompression::Deflate)
            m_deflate = libdeflate_alloc_compressor(level ? level : 1);
        else
            m_zstd = ZSTD_createCCtx();
    }
    ~CCompressor() {
        if (m_deflate)
            libdeflate_free_compressor(m_deflate);
        if (m_zstd)
            ZSTD_freeCCtx(m_zstd);
    }
    // A copy would free the same context twice.
    CCompressor(const CCompressor&) = delete;
    CCompressor& operator=(const CCompressor&) = delete;

    bool Compress(const uint8_t* in, size_t n, std::vector<uint8_t>& out) {
        if (m_kind == ETiffCompression::Deflate) {
            if (!m_deflate)
                return false;
            // The buffer first takes the worst-case size and is then cut to what was used.
            // libdeflate reports failure as size 0.
            out.resize(libdeflate_zlib_compress_bound(m_deflate, n));
            const size_t size = libdeflate_zlib_compress(m_deflate, in, n, out.data(), out.size());
            out.resize(size);
            return size != 0;
        }
        if (!m_zstd)
            return false;
        out.resize(ZSTD_compressBound(n));
        const size_t size = ZSTD_compressCCtx(m_zstd, out.data(), out.size(), in, n, m_level ? m_level : 3);
        if (ZSTD_isError(size))
            return false;
        out.resize(size);
        return true;
    }

private:
    ETiffCompression m_kind;
    int m_level;
    libdeflate_compressor* m_deflate = nullptr;
    ZSTD_CCtx* m_zstd = nullptr;
};

bool Put(std::FILE* out, const void* data, size_t n) {
    return std::fwrite(data, 1, n, out) == n;
}

// Gives the reason a description is refused, or an empty text. The writer relies on these limits
// later, for instance that a sample is 1, 2, 4 or 8 bytes wide and that a pixel has at least one
// sample.
std::string CheckDescription(const CTiffDescription& d) {
    if (d.width == 0 || d.height == 0)
        return "an empty picture cannot be written as TIFF";
    if (d.samplesPerPixel == 0 || d.samplesPerPixel > 4096)
        return "a TIFF pixel holds 1 to 4096 samples";
    const uint16_t b = d.bitsPerSample;
    if (b != 8 && b != 16 && b != 32 && b != 64)
        return "TIFF samples are written with 8, 16, 32 or 64 bits";
    if (d.sampleFormat == ETiffSampleFormat::Float && b < 32)
        return "TIFF real samples have 32 or 64 bits";
    // The map holds 2^bits values for each of red, green and blue: 768 for 8 bits. Testing the
    // depth first keeps the shift within the width of its type.
    if (d.photometric == ETiffPhotometric::Palette &&
        (b > 16 || d.samplesPerPixel != 1 || d.colourMap.size() != 3u << b))
        return "a TIFF palette needs one sample of at most 16 bits and 3 x 2^bits colours";
    if (d.photometric == ETiffPhotometric::Rgb && d.samplesPerPixel < 3)
        return "RGB pixels need three samples";
    if (d.georeference) {
        const double* gt = d.georeference->geoTransform;
        // The transform is west edge, pixel width, rotation, north edge, rotation, pixel height
        // (negative going south). The scale and tiepoint tags written later cannot express
        // rotation. The negated comparisons refuse a NaN as well; infinities are left to the loop
        // below.
        if (gt[2] != 0.0 || gt[4] != 0.0 || !(gt[1] > 0.0) || !(gt[5] < 0.0))
            return "only a map whose pixels run east and south can be written as GeoTIFF";
        for (int i = 0; i < 6; ++i)
            if (!std::isfinite(gt[i]))
                return "the map's corner or pixel size is not a number";
    }
    return {};
}

} // namespace

// The full size first, then halves rounded up until both sides fit in one tile: 1001 is followed
// by 501, then 251, as long as a side is too large. A side of 1 stays 1. A picture that fits in
// one tile gives one level.
std::vector<std::pair<uint32_t, uint32_t>> TiffLevels(uint32_t width, uint32_t height) {
    std::vector<std::pair<uint32_t, uint32_t>> levels = {{width, height}};
    while (width > kTiffTileSize || height > kTiffTileSize) {
        width = static_cast<uint32_t>((width + 1) / 2);
        height = static_cast<uint32_t>((height + 1) / 2);
        levels.emplace_back(width, height);
    }
    return levels;
}

// The stream must be seekable and stand at its start, because the positions written and sought are
// counted from the beginning of the file. On an error found after writing has begun, the part
// already written stays in the stream.
std::string WriteCloudOptimisedTiff(std::FILE* out, const CTiffDescription& d, const TiffRegionReader& read) {
    if (std::string error = CheckDescription(d); !error.empty())
        return error;
    const uint32_t sampleBytes = d.bitsPerSample / 8u;
    const uint32_t pixelBytes = sampleBytes * d.samplesPerPixel;
    const size_t tileBytes = static_cast<size_t>(kTiffTileSize) * kTiffTileSize * pixelBytes;
    // Whole-number differencing is not applied to real samples, even when the description asks for
    // it.
    const bool bPredictor = d.bPredictor && d.sampleFormat != ETiffSampleFormat::Float;

    // The levels and their tiles; BigTIFF when even an incompressible file would pass 4 GiB.
    std::vector<Level> levels;
    uint64_t rawBytes = 0;
    uint32_t step = 1;
    for (auto [w, h] : TiffLevels(d.width, d.height)) {
        Level level;
        level.width = w;
        level.height = h;
        level.step = step;
        step *= 2;
        level.across = (w + kTiffTileSize - 1) / kTiffTileSize;
        level.down = (h + kTiffTileSize - 1) / kTiffTileSize;
        // Counts edge tiles in full, as they are stored padded, and adds 1/64 and 1024 bytes to
        // each tile for data that grows in compression and for the size marks around it.
        rawBytes += uint64_t(level.across) * level.down * (tileBytes + tileBytes / 64 + 1024);
        levels.push_back(std::move(level));
    }
    // The limit lies 256 MiB below 4 GiB, which leaves room for the directories.
    const bool bBig = d.bBigTiff || rawBytes > 0xF0000000ull;

    // The directory of each level. Georeference and scaling on the full picture only, as readers
    // take them from there.
    for (size_t i = 0; i < levels.size(); ++i) {
        Level& level = levels[i];
        std::vector<Entry>& e = level.entries;
        const uint16_t spp = d.samplesPerPixel;
        // The value 1 marks a reduced copy of another picture in the file.
        e.push_back(Long(kNewSubfileType, i ? 1 : 0));
        e.push_back(Long(kImageWidth, level.width));
        e.push_back(Long(kImageLength, level.height));
        e.push_back(Shorts(kBitsPerSample, std::vector<uint16_t>(spp, d.bitsPerSample)));
        e.push_back(Shorts(kCompression, {static_cast<uint16_t>(d.compression)}));
        e.push_back(Shorts(kPhotometric, {static_cast<uint16_t>(d.photometric)}));
        e.push_back(Shorts(kSamplesPerPixel, {spp}));
        // The samples of a pixel are stored together, not in separate planes.
        e.push_back(Shorts(kPlanarConfig, {1}));
        if (bPredictor)
            e.push_back(Shorts(kPredictor, {2}));
        if (d.photometric == ETiffPhotometric::Palette)
            e.push_back(Shorts(kColorMap, d.colourMap));
        e.push_back(Shorts(kTileWidth, {static_cast<uint16_t>(kTiffTileSize)}));
        e.push_back(Shorts(kTileLength, {static_cast<uint16_t>(kTiffTileSize)}));
        const uint64_t tiles = uint64_t(level.across) * level.down;
        // Zeros of the final size hold the place of both tile arrays, so that the layout can be
        // fixed before any tile is compressed.
        e.push_back(Entry{kTileOffsets, bBig ? kLong8 : kLong, tiles,
                          std::vector<uint8_t>(tiles * (bBig ? 8 : 4), 0)});
        e.push_back(Entry{kTileByteCounts, kLong, tiles, std::vector<uint8_t>(tiles * 4, 0)});
        // Samples beyond the colour ones must be declared; 0 leaves their meaning unspecified. RGB
        // with 5 samples lists two of them.
        const uint16_t colourSamples = d.photometric == ETiffPhotometric::Rgb ? 3 : 1;
        if (spp > colourSamples)
            e.push_back(Shorts(kExtraSamples, std::vector<uint16_t>(spp - colourSamples, 0)));
        e.push_back(Shorts(kSampleFormat, std::vector<uint16_t>(spp, static_cast<uint16_t>(d.sampleFormat))));
        if (i == 0 && d.georeference) {
            const double* gt = d.georeference->geoTransform;
            // The tag takes positive sizes, so a pixel height of -30 is written as 30. The
            // tiepoint then sets the picture's top left corner, 0, 0, at the map position gt[0],
            // gt[3].
            e.push_back(Doubles(kModelPixelScale, {gt[1], -gt[5], 0.0}));
            e.push_back(Doubles(kModelTiepoint, {0.0, 0.0, 0.0, gt[0], gt[3], 0.0}));
            AddGeoKeys(e, d.georeference->keys);
        }
        if (i == 0) {
            const std::string metadata = GdalMetadata(d);
            if (!metadata.empty())
                e.push_back(Ascii(kGdalMetadata, metadata));
        }
        if (d.nodata)
            e.push_back(Ascii(kGdalNodata, *d.nodata));
        // TIFF requires ascending tags. The positions found below are kept by index, so the order
        // must not change after this.
        std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    }

    // The structural block GDAL looks for right after the header.
    // The first directory follows the block at once (readers look for it there), on an even offset
    // as directories must be: a space pads the block where needed.
    std::string block = "LAYOUT=IFDS_BEFORE_DATA\nBLOCK_ORDER=ROW_MAJOR\nBLOCK_LEADER=SIZE_AS_UINT4\n"
                        "BLOCK_TRAILER=LAST_4_BYTES_REPEATED\nKNOWN_INCOMPATIBLE_EDITION=NO\n";
    const size_t firstLineBytes = 43; // "GDAL_STRUCTURAL_METADATA_SIZE=000000 bytes\n"
    // The header is 8 or 16 bytes, so this sum alone decides whether the directory starts on an
    // even offset. Now it is 43 + 139 = 182, no space is added, and a classic file's first
    // directory is at 190. The space must come before the size is printed, which counts it.
    if ((firstLineBytes + block.size()) % 2)
        block += ' ';
    char first[64];
    std::snprintf(first, sizeof first, "GDAL_STRUCTURAL_METADATA_SIZE=%06u bytes\n", unsigned(block.size()));
    const std::string ghost = first + block;

    // Positions: header, block, then each directory followed by its values.
    const uint64_t headerBytes = bBig ? 16 : 8;
    const uint64_t entryBytes = bBig ? 20 : 12;
    const uint64_t inlineBytes = bBig ? 8 : 4;
    // Rounds up to a multiple of 8: 190 becomes 192, and 192 stays.
    auto align = [](uint64_t p) { return (p + 7) & ~uint64_t(7); };
    uint64_t position = headerBytes + ghost.size();
    std::vector<std::vector<uint64_t>> valuePositions(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        Level& level = levels[i];
        level.ifdPosition = position;
        // A directory is its entry count, the entries and the position of the next directory: with
        // 15 entries in a classic file 2 + 15 * 12 + 4 = 186 bytes.
        position += (bBig ? 8 : 2) + level.entries.size() * entryBytes + (bBig ? 8 : 4);
        for (size_t k = 0; k < level.entries.size(); ++k) {
            const Entry& e = level.entries[k];
            uint64_t at = 0;
            // Values that fit in the entry's value field must be stored there; larger ones get a
            // place after the directory, and the field holds their position.
            if (e.bytes.size() > inlineBytes) {
                position = align(position);
                at = position;
                position += e.bytes.size();
            } else {
                // The value field comes after tag, type and count: 2 + 2 + 4 = 8 bytes into a
                // classic entry, 2 + 2 + 8 = 12 into a BigTIFF one.
                at = level.ifdPosition + (bBig ? 8 : 2) + k * entryBytes + (bBig ? 12 : 8);
            }
            valuePositions[i].push_back(at);
            // With a single tile the array can lie inside the entry itself. The position kept is
            // right in both cases, so the final pass need not tell them apart.
            if (e.tag == kTileOffsets)
                level.offsetsPosition = at;
            if (e.tag == kTileByteCounts)
                level.countsPosition = at;
        }
        position = align(position);
    }
    const uint64_t dataStart = position;
    if (!bBig && dataStart > 0xFFFFFFFFull)
        return "the TIFF directories are too large";

    // Header, block and directories in one piece.
    std::vector<uint8_t> head;
    head.reserve(dataStart);
    const bool bLittle = std::endian::native == std::endian::little;
    // "II" announces little-endian and "MM" big-endian numbers, matching what Append copies.
    head.push_back(bLittle ? 'I' : 'M');
    head.push_back(bLittle ? 'I' : 'M');
    if (bBig) {
        // BigTIFF's version number, the size of its offsets in bytes, and a zero the format fixes.
        // Classic TIFF has version 42 and goes straight to the first directory's position.
        Append<uint16_t>(head, 43);
        Append<uint16_t>(head, 8);
        Append<uint16_t>(head, 0);
        Append<uint64_t>(head, levels[0].ifdPosition);
    } else {
        Append<uint16_t>(head, 42);
        Append<uint32_t>(head, static_cast<uint32_t>(levels[0].ifdPosition));
    }
    head.insert(head.end(), ghost.begin(), ghost.end());
    // The whole area up to the first tile is zeroed, so the alignment gaps hold zeros and the
    // copies below go into existing bytes.
    head.resize(dataStart, 0);
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& level = levels[i];
        std::vector<uint8_t> ifd;
        if (bBig)
            Append<uint64_t>(ifd, level.entries.size());
        else
            Append<uint16_t>(ifd, static_cast<uint16_t>(level.entries.size()));
        for (size_t k = 0; k < level.entries.size(); ++k) {
            const Entry& e = level.entries[k];
            Append(ifd, e.tag);
            Append(ifd, e.type);
            // A short value fills the field from its first byte and leaves the rest zero, as TIFF
            // asks in either byte order.
            std::vector<uint8_t> value(inlineBytes, 0);
            if (e.bytes.size() > inlineBytes) {
                std::memcpy(head.data() + valuePositions[i][k], e.bytes.data(), e.bytes.size());
                if (bBig)
                    std::memcpy(value.data(), &valuePositions[i][k], 8);
                else {
                    const uint32_t at = static_cast<uint32_t>(valuePositions[i][k]);
                    std::memcpy(value.data(), &at, 4);
                }
            } else {
                std::memcpy(value.data(), e.bytes.data(), e.bytes.size());
            }
            if (bBig)
                Append<uint64_t>(ifd, e.count);
            else
                Append<uint32_t>(ifd, static_cast<uint32_t>(e.count));
            ifd.insert(ifd.end(), value.begin(), value.end());
        }
        // The directories form a chain from the full picture to the smallest copy; 0 ends it.
        const uint64_t next = i + 1 < levels.size() ? levels[i + 1].ifdPosition : 0;
        if (bBig)
            Append<uint64_t>(ifd, next);
        else
            Append<uint32_t>(ifd, static_cast<uint32_t>(next));
        std::memcpy(head.data() + level.ifdPosition, ifd.data(), ifd.size());
    }
    if (!Put(out, head.data(), head.size()))
        return "the TIFF file could not be written";

    // The tiles: smallest level first, each level's in row order, a batch read in turn and compressed
    // on several threads at once.
    const int threads = std::max(1, d.threads);
    std::vector<std::unique_ptr<CCompressor>> compressors;
    for (int t = 0; t < threads; ++t)
        compressors.push_back(std::make_unique<CCompressor>(d.compression, d.compressionLevel));
    // Two tiles for each thread, which bounds the memory held whatever the size of the picture.
    // With 4 threads a batch is 8 tiles, and worker 1 takes tiles 1 and 5.
    const size_t batch = static_cast<size_t>(threads) * 2;
    std::vector<std::vector<uint8_t>> raw(batch, std::vector<uint8_t>(tileBytes));
    std::vector<std::vector<uint8_t>> packed(batch);
    std::vector<uint8_t> region(tileBytes);
    uint64_t filePosition = dataStart;
    // The test comes before the decrement, so the unsigned index runs down to 0 and stops without
    // wrapping.
    for (size_t li = levels.size(); li-- > 0;) {
        Level& level = levels[li];
        const uint64_t tiles = uint64_t(level.across) * level.down;
        level.offsets.reserve(tiles);
        level.counts.reserve(tiles);
        for (uint64_t first = 0; first < tiles; first += batch) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(batch, tiles - first));
            for (size_t k = 0; k < n; ++k) {
                const uint64_t t = first + k;
                // With 3 tiles across, tile 4 is in column 1 of row 1. The position is in this
                // level's own pixels, and the step goes to the reader with it.
                const uint32_t x = static_cast<uint32_t>(t % level.across) * kTiffTileSize;
                const uint32_t y = static_cast<uint32_t>(t / level.across) * kTiffTileSize;
                // Tiles on the right and bottom edges ask just for the pixels the level has.
                const uint32_t w = std::min(kTiffTileSize, level.width - x);
                const uint32_t h = std::min(kTiffTileSize, level.height - y);
                // The reader is called from this thread alone, one tile after another, so it need
                // not cope with several calls at once. It must leave rows of w pixels without
                // gaps, as the copy below expects.
                if (!read(x, y, w, h, level.step, region.data()))
                    return "the picture could not be read";
                // Edge tiles are padded with zeros to the full tile.
                uint8_t* tile = raw[k].data();
                // The buffers are reused, so without this the padding would hold remains of an
                // earlier tile.
                if (w < kTiffTileSize || h < kTiffTileSize)
                    std::memset(tile, 0, tileBytes);
                const size_t rowBytes = size_t(w) * pixelBytes;
                for (uint32_t r = 0; r < h; ++r)
                    std::memcpy(tile + size_t(r) * kTiffTileSize * pixelBytes, region.data() + r * rowBytes,
                                rowBytes);
            }
            // Bytes and not vector<bool>, whose elements share bytes: the workers set neighbouring
            // elements at the same time.
            std::vector<char> ok(n, 0);
            // Each worker handles its own tiles, a thread count apart, with its own compressor, so
            // no two workers write to the same buffer and no lock is needed. The differencing
            // changes the raw tile in place.
            auto work = [&](int worker) {
                for (size_t k = size_t(worker); k < n; k += size_t(threads)) {
                    uint8_t* tile = raw[k].data();
                    if (bPredictor) {
                        const uint32_t samplesPerRow = kTiffTileSize * d.samplesPerPixel;
                        switch (sampleBytes) {
                        case 1:
                            Difference<uint8_t>(tile, samplesPerRow, d.samplesPerPixel);
                            break;
                        case 2:
                            Difference<uint16_t>(tile, samplesPerRow, d.samplesPerPixel);
                            break;
                        case 4:
                            Difference<uint32_t>(tile, samplesPerRow, d.samplesPerPixel);
                            break;
                        default:
                            // The description check leaves 8-byte samples as the remaining case.
                            Difference<uint64_t>(tile, samplesPerRow, d.samplesPerPixel);
                            break;
                        }
                    }
                    ok[k] = compressors[size_t(worker)]->Compress(tile, tileBytes, packed[k]);
                }
            };
            if (threads > 1 && n > 1) {
                std::vector<std::thread> pool;
                for (int t = 1; t < threads; ++t)
                    pool.emplace_back(work, t);
                // The calling thread does worker 0's share. The joins must come before the results
                // are read below.
                work(0);
                for (std::thread& t : pool)
                    t.join();
            } else {
                for (int t = 0; t < threads; ++t)
                    work(t);
            }
            // Writing waits for the whole batch and goes in tile order, so the order of the tiles
            // in the file does not depend on which worker finishes first.
            for (size_t k = 0; k < n; ++k) {
                if (!ok[k])
                    return "a TIFF tile could not be compressed";
                const std::vector<uint8_t>& p = packed[k];
                const uint32_t size = static_cast<uint32_t>(p.size());
                // Leader: the tile's size; trailer: its last four bytes again.
                if (!Put(out, &size, 4) || !Put(out, p.data(), p.size()) ||
                    !Put(out, p.data() + p.size() - std::min<size_t>(4, p.size()),
                         std::min<size_t>(4, p.size())))
                    return "the TIFF file could not be written";
                // Offset and count cover the compressed data without the marks around it. A
                // 500-byte tile begun at 1000 gets offset 1004 and count 500, and the next begins
                // at 1000 + 4 + 500 + 4 = 1508.
                level.offsets.push_back(filePosition + 4);
                level.counts.push_back(size);
                filePosition += 4 + p.size() + std::min<size_t>(4, p.size());
            }
            // The choice of classic TIFF rested on an estimate. This stops the writing before
            // offsets too large for 32 bits could be stored in the arrays.
            if (!bBig && filePosition > 0xFFFFFFFFull)
                return "the TIFF file would pass 4 GiB";
        }
    }

    // The tile arrays, now that every tile has its place.
    for (const Level& level : levels) {
        // Rebuilt with the same element widths as the zeros they replace, so they cover exactly
        // the space set aside.
        std::vector<uint8_t> offsets, counts;
        for (uint64_t o : level.offsets) {
            if (bBig)
                Append<uint64_t>(offsets, o);
            else
                Append<uint32_t>(offsets, static_cast<uint32_t>(o));
        }
        for (uint32_t c : level.counts)
            Append(counts, c);
        if (fseeko(out, static_cast<off_t>(level.offsetsPosition), SEEK_SET) != 0 ||
            !Put(out, offsets.data(), offsets.size()) ||
            fseeko(out, static_cast<off_t>(level.countsPosition), SEEK_SET) != 0 ||
            !Put(out, counts.data(), counts.size()))
            return "the TIFF file could not be written";
    }
    // Leaves the stream at the end of the file instead of inside a directory. It is neither
    // flushed nor closed here.
    if (fseeko(out, 0, SEEK_END) != 0)
        return "the TIFF file could not be written";
    return {};
}
