// Typed rasters: the common ground of the modern reading path (PDS3 labels without the SFDU line,
// VICAR, PDS4). A format reader turns a label into a RasterLayout; ReadRaster reads the values
// it describes; CRaster keeps them as stored (byte order resolved, not scaled) and maps the shown
// band for display.
//
// How a new format plugs in:
//  1. Write a CRasterFormat (raster/RasterFormat.h) in src/formats/<name>/: Accepts() looks at the
//     path and the first bytes only; ReadLayout() parses the label and fills a RasterLayout (data
//     file, offset, type, byte order, bands, storage, prefixes, specials, scaling, product fields),
//     throwing CRasterError with the user's message when the file cannot be shown.
//  2. Add one line to the ordered list in formats/Formats.cpp (GetRasterFormats).
//  3. Check the layout with CheckRasterLayout() (sizes, overflow, memory cap) — ReadRaster does it too.
// Nothing else changes: the document, the CLI (info, --values, --band, --samples) and the Image Info
// window work from the layout and the raster.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class ESampleType : uint8_t {
    UInt8,
    Int8,
    UInt16,
    Int16,
    UInt32,
    Int32,
    UInt64,
    Int64,
    Float32,
    Float64
};

// Vax: VAX F (32-bit) or D (64-bit) floating point, converted to IEEE on reading.
enum class EByteOrder : uint8_t { Msb, Lsb, Vax };

enum class EBandStorage : uint8_t { Bsq, Bil, Bip };

int SampleBytes(ESampleType type);
bool IsIntegerType(ESampleType type);
bool IsSignedType(ESampleType type);
// "uint8" ... "float64".
const char* SampleTypeName(ESampleType type);
// NumPy's descr text for the type as held in memory (little-endian): "|u1", "<i2", "<f4" ...
const char* NpyDescr(ESampleType type);
// "msb", "lsb", "vax".
const char* ByteOrderName(EByteOrder order);
// "bsq", "bil", "bip".
const char* BandStorageName(EBandStorage storage);

// What a label tells about the product, for the Image Info window and the product code.
struct RasterProductInfo {
    std::string m_strDataSetId;
    std::string m_strSpacecraft; // SPACECRAFT_NAME, else INSTRUMENT_HOST_NAME / _ID
    std::string m_strInstrument;
    std::string m_strTarget;
    std::string m_strStartTime;
    std::string m_strProductId;
    // PDS4 labels tell these too.
    std::string m_strProductClass; // Product_Observational, Product_Ancillary ...
    std::string m_strTitle;
    std::string m_strMission;
    std::string m_strStopTime;
};

// One image of a product that holds several (the arrays of a PDS4 label), as the listing shows it.
struct RasterArrayEntry {
    std::string m_strName;           // its local identifier; may be empty
    std::string m_strElement;        // what the label calls it: "Array_2D_Image"
    std::vector<int64_t> m_vecShape; // axis lengths in storage order
};

// What a label tells about one band of a multi-band product (PDS3 BAND_BIN_CENTER, BAND_BIN_WIDTH,
// BAND_BIN_UNIT; ISIS BandBin Center, Width; PDS4 spectral characteristics): the x axis of a spectrum.
struct RasterBandInfo {
    std::optional<double> m_fCenter; // wavelength (or frequency) of the band's centre
    std::optional<double> m_fWidth;
    std::string m_strUnit; // of the centre and width, as the label writes it ("MICROMETER", "nm")
    std::string m_strName; // the band's name, where the label gives one
};

// A map projection given by the outer corner of the first pixel and the pixel size (ISIS Mapping
// groups); the info floor turns it into coordinates.
struct RasterMap {
    std::string m_strProjection; // "Equirectangular", "SimpleCylindrical", "Sinusoidal", "PolarStereographic"
    double m_fRadius = 0;        // metres: the sphere the map lies on
    double m_fCenterLatitude = 0;
    double m_fCenterLongitude = 0;
    double m_fUpperLeftX = 0; // metres
    double m_fUpperLeftY = 0;
    double m_fResolution = 0; // metres per pixel
    bool m_bPositiveWest = false;
    bool m_bDomain180 = false; // longitudes in -180 ... 180 rather than 0 ... 360
};

// Storage in tiles (ISIS Format = Tile): each band a grid of tiles of m_nSamples x m_nLines
// values, tiles row by row, the tiles at the right and bottom edges padded to full size; the values
// of a tile line by line.
struct RasterTiling {
    int64_t m_nSamples = 0;
    int64_t m_nLines = 0;
};

// Storage with an explicit step per axis (QUBE axes in any order, with suffix planes between the
// core's rows, planes and bands): value (band, line, sample) at
// m_nOffset + band * m_nBand + line * m_nLine + sample * m_nSample.
struct RasterSteps {
    uint64_t m_nSample = 0;
    uint64_t m_nLine = 0;
    uint64_t m_nBand = 0;
};

// How the values are coded when they are not raw bytes at an offset (a JPEG2000 codestream): the data
// file is then read by the format's own source, and info --json tells this in data.encoding.
struct RasterEncoding {
    std::string m_strCodec; // "jp2" (a JP2 file with its boxes) or "j2k" (a bare codestream)
    int64_t m_nTileWidth = 0, m_nTileHeight = 0;
    int64_t m_nTilesAcross = 0, m_nTilesDown = 0;
    int m_nResolutions = 0; // resolution levels, the full one included
    int m_nPrecision = 0;   // bits of each sample in the codestream
    bool m_bSigned = false;
    int m_nComponents = 0;
};

struct RasterLayout {
    std::string m_strFormat;    // "pds3", "vicar", "pds4", "isis3", "qube", "fits"
    std::string m_strLabelFile; // absolute paths
    std::string m_strDataFile;
    uint64_t m_nOffset = 0; // first byte of the first line in the data file, its prefix included

    ESampleType m_eType = ESampleType::UInt8;
    EByteOrder m_eOrder = EByteOrder::Msb;
    int64_t m_nLines = 0;
    int64_t m_nSamples = 0;
    int64_t m_nBands = 1;
    EBandStorage m_eStorage = EBandStorage::Bsq;
    int64_t m_nLinePrefix = 0; // bytes before each line's samples
    int64_t m_nLineSuffix = 0; // bytes after them
    // BIL only: TRUE when every band's line is a record with its own prefix and suffix (VICAR NBB),
    // FALSE when one prefix and suffix frame the group of band lines (PDS3).
    bool m_bPrefixPerBandLine = false;
    // BIP only: when positive, every sample's bands are a record of their own of this many bytes,
    // m_nPixelPrefix of them before the bands (VICAR BIP: a record per pixel, NBB bytes first); the
    // line prefix and suffix are then 0. When 0, the bands of successive samples follow each other.
    int64_t m_nPixelRecord = 0;
    int64_t m_nPixelPrefix = 0;

    std::optional<uint64_t> m_nBitMask;     // applied to integer values for display, range, readout
    std::optional<double> m_fScalingFactor; // physical = stored * factor + offset
    std::optional<double> m_fOffsetValue;
    std::optional<std::string> m_strUnit;
    std::vector<double> m_vecSpecial; // stored values that are not data
    // What the label calls each of m_vecSpecial, as the readout names it: "MISSING", "INVALID", "NULL",
    // "LOW SATURATION", "HIGH SATURATION" (empty where the label's name fits none of them).
    std::vector<std::string> m_vecSpecialNames;
    std::optional<double> m_fValidMin; // stored values outside are special too
    std::optional<double> m_fValidMax;

    // How the image is drawn (PDS4 Display_Direction): sample 0 at the right edge, line 0 at the
    // bottom. The values keep their stored order.
    bool m_bRightToLeft = false;
    bool m_bBottomToTop = false;
    // Lines run across the screen and samples down (the horizontal display axis is Line); the two
    // directions above then hold for those screen axes.
    bool m_bTransposed = false;
    // Every image of a product that holds several, and which one this layout describes (0-based).
    std::vector<RasterArrayEntry> m_vecArrays;
    int m_nArray = 0;

    // 8-bit values normalised for display like the other types, so that values outside the valid range
    // are drawn black (ISIS special pixels) instead of as their level.
    bool m_bNormalize8 = false;
    // Tiled storage, or storage by explicit steps, in place of m_eStorage and the line frames.
    std::optional<RasterTiling> m_tiling;
    std::optional<RasterSteps> m_steps;
    std::optional<RasterMap> m_map;
    // One entry per band when the label describes its bands, else empty.
    std::vector<RasterBandInfo> m_vecBandInfo;

    // Set when the data file is coded (the storage fields above then do not apply).
    std::optional<RasterEncoding> m_encoding;

    RasterProductInfo m_info;
    // The label's statements in order (key as written, value as display text), for the label store
    // that the Image Info window and the product code read; empty when a format has none to give.
    std::vector<std::pair<std::string, std::string>> m_vecLabelItems;

    // Bytes from one line's record start to the next one of the same band.
    uint64_t LineStride() const;
    // Byte offset in the data file of sample 0 of (band, line), both 0-based.
    uint64_t LineStart(int64_t band, int64_t line) const;
    // Bytes between successive samples of one band within a line.
    uint64_t SampleStep() const;
    // Bytes of the data file that the image covers, from m_nOffset.
    uint64_t DataBytes() const;

    // Tiled storage: tiles across and down a band, bytes of one tile, and the byte offset in the data
    // file of the tile at (band, tile row, tile column), all 0-based.
    int64_t TilesAcross() const;
    int64_t TilesDown() const;
    uint64_t TileBytes() const;
    uint64_t TileStart(int64_t band, int64_t tileRow, int64_t tileColumn) const;
};

// The readout's name of a special value from the label's keyword or element (PDS3 MISSING_CONSTANT,
// CORE_HIGH_INSTR_SATURATION; PDS4 missing_constant, high_representation_saturation ...), letter case
// ignored: "MISSING", "INVALID", "NULL", "LOW SATURATION", "HIGH SATURATION", or empty.
std::string SpecialValueName(const std::string& keyword);

// A label's number as a sample of the type holds it: a float32 image holds the float nearest to
// MISSING_CONSTANT = -1.0E32, not -1e32 itself, so constants and limits are compared in this form.
// Integers and float64 keep the number (a fraction then matches no integer sample).
double InSampleType(double v, ESampleType type);

// Largest value block the open accepts; a label claiming more is refused before any allocation.
constexpr uint64_t kMaxRasterBytes = uint64_t(8) << 30;

// Empty when the layout is usable, else the user's message (sizes, overflow, memory).
std::string CheckRasterLayout(const RasterLayout& layout);
// The same with another bound on the values' bytes (a source read on demand holds no whole copy).
std::string CheckRasterLayout(const RasterLayout& layout, uint64_t nMaxValueBytes);

// What of a checked layout's image a data file of fileSize bytes holds: whole lines only, worked out
// from the sizes alone (nothing is read).
struct RasterPresence {
    int64_t m_nBands = 0;      // bands with at least one whole line
    int64_t m_nLines = 0;      // whole lines of band 0
    uint64_t m_nBandLines = 0; // whole lines summed over the bands (at most, for BIL and BIP)
    uint64_t m_nClaimedBandLines = 0;
};
RasterPresence FindRasterPresence(const RasterLayout& layout, uint64_t fileSize);

// Empty when the data file holds at least one whole line of the image, else the user's message (an
// image that starts past the end, a file that holds not one line of it).
std::string CheckRasterPresence(const RasterLayout& layout, uint64_t fileSize);

// A data file that holds less than half of what its label claims is taken for what it holds: the layout
// is cut to the bands (band-sequential) or lines present, so that no buffer, table or output is sized by
// a claim the file does not back; the missing lines of a file that holds at least half stay black, as
// before. Returns the user's notice when the layout was cut, else empty. Call after CheckRasterLayout.
std::string FitLayoutToFile(RasterLayout& layout, uint64_t fileSize);
