// Typed rasters: decoding of every type and byte order, VAX reals, band layouts with frames, short
// files, the valid range and the 16-bit normalisation, the .npy header.
#include "raster/Npy.h"
#include "raster/Raster.h"
#include "raster/RasterFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One sample as it lies in a file, and the number it must decode to. A double holds each expected
// value here exactly, the 64-bit integer included.
struct DecodeCase {
    const char* name;
    ESampleType type;
    EByteOrder order;
    std::vector<uint8_t> bytes;
    double expected;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, OneSample) {
    const DecodeCase& c = GetParam();
    // Eight bytes hold the widest sample type; narrower ones fill only the front.
    uint8_t out[8] = {};
    DecodeSamples(c.bytes.data(), c.bytes.size(), out, 1, c.type, c.order);
    RasterLayout l;
    l.m_eType = c.type;
    l.m_nLines = l.m_nSamples = 1;
    CRaster r(l);
    // BandData is the raster's storage in host form, so the decoded bytes go in unchanged. Value
    // then turns them into a double by the layout's type, which lets one comparison serve all
    // types.
    std::memcpy(r.BandData(0), out, size_t(SampleBytes(c.type)));
    EXPECT_EQ(r.Value(0, 0), c.expected) << c.name;
}

// VAX reals are stored as 16-bit words, each low byte first, with the sign and exponent in the
// first word. Bytes 80 40 00 00 give the word 0x4080: sign 0, exponent 129, fraction 0, so 0.5 *
// 2^(129-128) = 1.0. An exponent of 0 with sign 0 means zero whatever the fraction holds, hence
// the stray 0x12 0x34 in the zero case. The Vax order on an integer type is plain low byte first.
INSTANTIATE_TEST_SUITE_P(
    Types, DecodeTest,
    ::testing::Values(
        DecodeCase{"u8", ESampleType::UInt8, EByteOrder::Msb, {0xFE}, 254},
        DecodeCase{"i8", ESampleType::Int8, EByteOrder::Msb, {0xFE}, -2},
        DecodeCase{"u16 msb", ESampleType::UInt16, EByteOrder::Msb, {0x01, 0x02}, 258},
        DecodeCase{"u16 lsb", ESampleType::UInt16, EByteOrder::Lsb, {0x01, 0x02}, 513},
        DecodeCase{"i16 msb", ESampleType::Int16, EByteOrder::Msb, {0xFF, 0xFE}, -2},
        DecodeCase{"i16 vax integer is lsb", ESampleType::Int16, EByteOrder::Vax, {0xFE, 0xFF}, -2},
        DecodeCase{"u32 msb", ESampleType::UInt32, EByteOrder::Msb, {0xFF, 0x00, 0x00, 0x01}, 4278190081.0},
        DecodeCase{"i32 lsb", ESampleType::Int32, EByteOrder::Lsb, {0xFE, 0xFF, 0xFF, 0xFF}, -2},
        DecodeCase{"i64 msb", ESampleType::Int64, EByteOrder::Msb, {0, 0, 0, 1, 0, 0, 0, 0}, 4294967296.0},
        DecodeCase{"f32 msb", ESampleType::Float32, EByteOrder::Msb, {0x3F, 0xC0, 0x00, 0x00}, 1.5},
        DecodeCase{"f32 lsb", ESampleType::Float32, EByteOrder::Lsb, {0x00, 0x00, 0xC0, 0x3F}, 1.5},
        DecodeCase{"f64 msb",
                   ESampleType::Float64,
                   EByteOrder::Msb,
                   {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18},
                   3.141592653589793},
        DecodeCase{"vax F 1.0", ESampleType::Float32, EByteOrder::Vax, {0x80, 0x40, 0x00, 0x00}, 1.0},
        DecodeCase{
            "vax F -118.625", ESampleType::Float32, EByteOrder::Vax, {0xED, 0xC3, 0x00, 0x40}, -118.625},
        DecodeCase{
            "vax F pi", ESampleType::Float32, EByteOrder::Vax, {0x49, 0x41, 0xDB, 0x0F}, 3.1415927410125732},
        DecodeCase{"vax F zero", ESampleType::Float32, EByteOrder::Vax, {0x00, 0x00, 0x12, 0x34}, 0.0},
        DecodeCase{"vax D 1.0", ESampleType::Float64, EByteOrder::Vax, {0x80, 0x40, 0, 0, 0, 0, 0, 0}, 1.0},
        DecodeCase{"vax D pi",
                   ESampleType::Float64,
                   EByteOrder::Vax,
                   {0x49, 0x41, 0xDA, 0x0F, 0x21, 0xA2, 0xC0, 0x68},
                   3.141592653589793}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "vax F
        // -118.625" becomes "vax_F__118_625". Names must still differ after this replacement.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(Vax, ReservedOperandIsNaN) {
    // The argument carries the sign in bit 31, so this is sign 1 with exponent 0, a pattern that
    // VAX hardware keeps for faults and that stands for no number.
    EXPECT_TRUE(std::isnan(VaxFToFloat(0x80000000u)));
}

// A file of the given bytes in the test's temporary directory.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The name is fixed for each caller, and opening truncates, so a file left by an earlier run
    // is replaced. Two tests that use the same name would overwrite each other's data.
    const auto path = std::filesystem::temp_directory_path() / ("keldan_raster_" + name);
    // The stream is a temporary that closes at the end of this statement, so the data is flushed
    // before the path is handed out.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

// Three bands of 2 x 3 MSB 16-bit samples, value = 100 b + 10 l + s, in the given storage with a
// 1-byte prefix (0xEE) and 2-byte suffix (0xDD) on each record, after a 5-byte header.
std::vector<uint8_t> Framed(EBandStorage storage, bool perBandLine) {
    // Must stay in step with FramedLayout, which describes these same bytes: 5 of header, then
    // records with 1 byte before and 2 after. Header, prefix and suffix each have their own filler
    // value, so a wrong offset shows up as an odd sample.
    std::vector<uint8_t> f(5, 0xAA);
    // High byte first, to match EByteOrder::Msb in FramedLayout.
    auto put = [&](int v) {
        f.push_back(uint8_t(v >> 8));
        f.push_back(uint8_t(v));
    };
    auto open = [&] { f.push_back(0xEE); };
    auto close = [&] { f.insert(f.end(), {0xDD, 0xDD}); };
    if (storage == EBandStorage::Bsq) {
        for (int b = 0; b < 3; ++b)
            for (int l = 0; l < 2; ++l) {
                open();
                for (int s = 0; s < 3; ++s)
                    put(100 * b + 10 * l + s);
                close();
            }
    } else if (storage == EBandStorage::Bil) {
        // Interleaved lines can be framed in two ways. With perBandLine each band's line is its
        // own 9-byte record; without it the three bands share one record of 1 + 18 + 2 = 21 bytes.
        for (int l = 0; l < 2; ++l) {
            if (!perBandLine)
                open();
            for (int b = 0; b < 3; ++b) {
                if (perBandLine)
                    open();
                for (int s = 0; s < 3; ++s)
                    put(100 * b + 10 * l + s);
                if (perBandLine)
                    close();
            }
            if (!perBandLine)
                close();
        }
    } else {
        // The band runs fastest here, and the whole line is one 21-byte record. perBandLine plays
        // no part in this branch or in the Bsq one.
        for (int l = 0; l < 2; ++l) {
            open();
            for (int s = 0; s < 3; ++s)
                for (int b = 0; b < 3; ++b)
                    put(100 * b + 10 * l + s);
            close();
        }
    }
    return f;
}

RasterLayout FramedLayout(const std::string& path, EBandStorage storage, bool perBandLine) {
    RasterLayout l;
    l.m_strDataFile = path;
    l.m_nOffset = 5;
    l.m_eType = ESampleType::Int16;
    l.m_eOrder = EByteOrder::Msb;
    l.m_nLines = 2;
    l.m_nSamples = 3;
    l.m_nBands = 3;
    l.m_eStorage = storage;
    l.m_nLinePrefix = 1;
    l.m_nLineSuffix = 2;
    l.m_bPrefixPerBandLine = perBandLine;
    return l;
}

struct StorageCase {
    const char* name;
    EBandStorage storage;
    bool perBandLine;
};

class StorageTest : public ::testing::TestWithParam<StorageCase> {};

TEST_P(StorageTest, EveryBandReadFromItsPlace) {
    const StorageCase& c = GetParam();
    const std::string path = WriteFile(c.name, Framed(c.storage, c.perBandLine));
    const CRaster r = ReadRaster(FramedLayout(path, c.storage, c.perBandLine));
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(r.LinesPresent(b), 2);
        for (int l = 0; l < 2; ++l)
            for (int s = 0; s < 3; ++s)
                EXPECT_EQ(r.Value(b, uint64_t(l * 3 + s)), 100 * b + 10 * l + s)
                    << c.name << " b" << b << " l" << l;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, StorageTest,
                         ::testing::Values(StorageCase{"bsq", EBandStorage::Bsq, false},
                                           StorageCase{"bil", EBandStorage::Bil, false},
                                           StorageCase{"bil_records", EBandStorage::Bil, true},
                                           StorageCase{"bip", EBandStorage::Bip, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadRaster, ShortFileKeepsTheLinesPresentAndZeroesTheRest) {
    std::vector<uint8_t> bytes = Framed(EBandStorage::Bsq, false);
    // Keeps 18 bytes. The last 4 are the second record's prefix, one whole sample (10) and half of
    // the next.
    bytes.resize(5 + 9 + 4); // band 0's first line and a part of its second
    const std::string path = WriteFile("short", bytes);
    const CRaster r = ReadRaster(FramedLayout(path, EBandStorage::Bsq, false));
    EXPECT_EQ(r.LinesPresent(0), 1);
    EXPECT_EQ(r.LinesPresent(2), 0);
    EXPECT_EQ(r.Value(0, 2), 2);
    EXPECT_EQ(r.Value(0, 3), 0);
}

TEST(ReadRaster, UnframedShortFile) {
    RasterLayout l;
    // A line is 4 bytes, so the 7 bytes hold one whole line and three quarters of another. The
    // byte order is left at its default, and the expected 2 from bytes 0, 2 shows that the default
    // is high byte first.
    l.m_strDataFile = WriteFile("unframed", {0, 1, 0, 2, 0, 3, 0});
    l.m_eType = ESampleType::UInt16;
    l.m_nLines = 3;
    l.m_nSamples = 2;
    const CRaster r = ReadRaster(l);
    EXPECT_EQ(r.LinesPresent(0), 1);
    EXPECT_EQ(r.Value(0, 1), 2);
    EXPECT_EQ(r.Value(0, 2), 0); // the half line stays black
}

TEST(ReadRaster, OffsetPastTheEndAndMissingFileAreRefused) {
    RasterLayout l;
    l.m_strDataFile = WriteFile("tiny", {1, 2, 3});
    l.m_nLines = l.m_nSamples = 1;
    // The offset equals the file's size, so not one data byte follows. That is an error, unlike a
    // file that ends somewhere inside its data.
    l.m_nOffset = 3;
    EXPECT_THROW(ReadRaster(l), CRasterError);
    l.m_strDataFile += ".absent";
    l.m_nOffset = 0;
    EXPECT_THROW(ReadRaster(l), CRasterError);
}

TEST(CheckRasterLayout, HugeOrBrokenSizesAreRefusedBeforeAllocation) {
    RasterLayout l;
    l.m_eType = ESampleType::Float64;
    // 100000 * 100000 * 8 bytes is 80 GB. The constructor has to refuse it by throwing before it
    // tries to allocate.
    l.m_nLines = l.m_nSamples = 100000;
    EXPECT_NE(CheckRasterLayout(l).find("more memory"), std::string::npos);
    EXPECT_THROW(CRaster{l}, CRasterError);
    l.m_nLines = 0;
    // An empty string from CheckRasterLayout means the layout is accepted; otherwise the string is
    // the reason shown to the user.
    EXPECT_EQ(CheckRasterLayout(l), "LINES is missing or not positive");
    l.m_nLines = 1;
    // 2^40 samples of 8 bytes make a single line of 2^43 bytes, so one line is enough to break the
    // limit.
    l.m_nSamples = int64_t(1) << 40;
    EXPECT_FALSE(CheckRasterLayout(l).empty());
}

// Float samples with a NaN, an infinity, a special constant and a value above the valid maximum.
CRaster SpecialRaster() {
    RasterLayout l;
    l.m_eType = ESampleType::Float32;
    l.m_nLines = 1;
    l.m_nSamples = 7;
    l.m_vecSpecial = {-5.0};
    // Only an upper limit is set: 101 is left out by it, and -5 by being a special constant. The
    // valid samples are 2, 4 and 3.
    l.m_fValidMax = 100.0;
    CRaster r(l);
    const float v[7] = {
        2.0f,   4.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f,
        101.0f, 3.0f};
    // Fills the storage directly, with no file involved. The 28 bytes are exactly the band's 7
    // floats.
    std::memcpy(r.BandData(0), v, sizeof v);
    return r;
}

TEST(ValidRange, LeavesOutSpecialValues) {
    const CRaster r = SpecialRaster();
    const auto range = r.ValidRange(0);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->m_fLo, 2.0);
    EXPECT_EQ(range->m_fHi, 4.0);
}

TEST(NormalizeBand, MapsTheValidRangeAndZeroesSpecials) {
    const CRaster r = SpecialRaster();
    const auto s = NormalizeBand(r, 0, r.ValidRange(0));
    // The lowest valid value and the samples left out both become 0, so the output alone can't
    // tell them apart.
    EXPECT_EQ(s, (std::vector<uint16_t>{0, 65535, 0, 0, 0, 0, 32768})); // 3 -> trunc(32767.5 + 0.5)
}

TEST(NormalizeBand, FlatOrEmptyBandIsBlack) {
    RasterLayout l;
    l.m_eType = ESampleType::Int16;
    l.m_nLines = 1;
    l.m_nSamples = 2;
    CRaster r(l);
    // Two equal samples give a range of width 0, which the scaling must not divide by. The nullopt
    // below is what ValidRange has for a band without one valid value; both cases give black.
    EXPECT_EQ(NormalizeBand(r, 0, r.ValidRange(0)), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(NormalizeBand(r, 0, std::nullopt), (std::vector<uint16_t>{0, 0}));
}

TEST(NormalizeBand, SmallIntegersMapThroughTheirTableWithinRange) {
    // Bit patterns no value has (below 2, above 6) lie outside the range the table is built over.
    RasterLayout l;
    l.m_eType = ESampleType::Int8;
    l.m_nLines = 1;
    l.m_nSamples = 3;
    CRaster r(l);
    const int8_t v[3] = {2, 6, 3};
    std::memcpy(r.BandData(0), v, sizeof v);
    // 3 maps to (3 - 2) / (6 - 2) * 65535 = 16383.75, and adding 0.5 before truncation gives
    // 16384.
    EXPECT_EQ(NormalizeBand(r, 0, r.ValidRange(0)), (std::vector<uint16_t>{0, 65535, 16384}));
    uint16_t out[3];
    // A range narrower than the data must clamp: 2 lies below 3 and becomes 0, 6 lies above 5 and
    // becomes 65535, and 3 is the low end itself.
    CDisplayMapper(r, 0, RasterRange{3.0, 5.0}).Line(0, out);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 3), (std::vector<uint16_t>{0, 65535, 0}));
}

TEST(BitMask, AppliesToDisplayValuesOnly) {
    RasterLayout l;
    l.m_eType = ESampleType::Int16;
    l.m_nLines = 1;
    l.m_nSamples = 2;
    l.m_nBitMask = 0x0FFF;
    l.m_vecSpecial = {0.0};
    CRaster r(l);
    // Masked with 0x0FFF, the first sample is 0x00A = 10 and the second is 0. Value skips the mask
    // and gives -4086 for the first; special constants are compared after masking.
    const int16_t v[2] = {int16_t(0xF00A), int16_t(0x1000)};
    std::memcpy(r.BandData(0), v, sizeof v);
    EXPECT_EQ(r.Value(0, 0), double(int16_t(0xF00A)));
    EXPECT_EQ(r.DisplayValue(0, 0), 10.0);
    // 0x1000 masks to 0, the missing constant.
    const auto range = r.ValidRange(0);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->m_fLo, 10.0);
    EXPECT_EQ(range->m_fHi, 10.0);
}

TEST(LevelToValue, ScalesTheLevel) {
    RasterLayout l;
    l.m_fScalingFactor = 2.0;
    l.m_fOffsetValue = 1.0;
    // Level 255 of 255 is the top of the range, 265, and 265 * 2 + 1 = 531. The order matters:
    // first the level is placed in the range, then the factor is applied, then the offset.
    EXPECT_DOUBLE_EQ(LevelToValue(l, {10.0, 265.0}, 255), 531.0);
    EXPECT_DOUBLE_EQ(LevelToValue(l, {10.0, 265.0}, 0), 21.0);
}

TEST(Npy, HeaderIsWhatNumPyWrites) {
    // Byte for byte the header numpy.save gives for int16 of shape (3, 10, 10).
    std::string expected = std::string("\x93NUMPY\x01\x00v\x00", 10) +
                           "{'descr': '<i2', 'fortran_order': False, 'shape': (3, 10, 10), }";
    // The preamble is 10 bytes, and its 'v' is 0x76 = 118, the length of what follows. Spaces up
    // to 127 and a newline make 128 bytes. The string above needs its explicit length of 10
    // because it contains null bytes.
    expected.resize(127, ' ');
    expected += '\n';
    EXPECT_EQ(NpyHeader("<i2", {3, 10, 10}), expected);
    EXPECT_EQ(NpyHeader("<f4", {7}).substr(10, 48), "{'descr': '<f4', 'fortran_order': False, 'shape'");
    // A Python tuple of one element needs the trailing comma, or (7) would read as a plain number.
    EXPECT_NE(NpyHeader("<f4", {7}).find("(7,)"), std::string::npos);
}

} // namespace

TEST(FindFileBeside, StaysInTheLabelsFolder) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time apart, and remove_all clears what an earlier
    // process with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("keldan_beside_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "vol" / "DATA");
    // secret.img exists one level above the label's folder, so the refusals below can't be
    // explained by an absent file.
    for (const char* f : {"secret.img", "vol/X.IMG", "vol/DATA/Y.IMG"})
        std::ofstream(root / f) << "x";
    const std::string label = (root / "vol" / "X.LBL").string();
    EXPECT_EQ(FindFileBeside(label, "X.IMG"), (root / "vol" / "X.IMG").string());
    // Case is ignored in the search, but the result has the spelling found on disk; the next check
    // shows the same inside a subfolder.
    EXPECT_EQ(FindFileBeside(label, "x.img"), (root / "vol" / "X.IMG").string());
    EXPECT_EQ(FindFileBeside(label, "DATA/y.img"), (root / "vol" / "DATA" / "Y.IMG").string());
    // A label names data beside it or below, never elsewhere on the disk.
    EXPECT_EQ(FindFileBeside(label, "../secret.img"), "");
    // Goes down one folder and up two, so a check of the first path component alone would let it
    // through. An empty string stands for no file.
    EXPECT_EQ(FindFileBeside(label, "DATA/../../secret.img"), "");
    EXPECT_EQ(FindFileBeside(label, (root / "secret.img").string()), "");
    fs::remove_all(root);
}

TEST(FindFileBeside, NamesThatLeaveTheFolder) {
    // The decision rests on the name alone, with no label or folder passed in. "DATA/../../X.IMG"
    // is refused because its second ".." climbs above the start.
    for (const char* name : {"X.IMG", "DATA/X.IMG", "./X.IMG"})
        EXPECT_TRUE(NameStaysBeside(name)) << name;
    for (const char* name : {"../X.IMG", "DATA/../../X.IMG", "/etc/passwd", ".."})
        EXPECT_FALSE(NameStaysBeside(name)) << name;
}

// A data file that holds 2 of 4 lines: the missing lines are black for every type, in no histogram bin,
// outside the valid range, whatever the value 0 of the type would map to.
class MissingLineTest : public ::testing::TestWithParam<ESampleType> {};

TEST_P(MissingLineTest, BlackAndCountedNowhere) {
    const ESampleType type = GetParam();
    const int width = SampleBytes(type);
    // Two lines of three samples: 5 ... 10 (-5 ... 0 for signed types), little-endian.
    const bool sign = IsSignedType(type);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 6; ++i) {
        // The value sets make a zero-filled line visible if it were taken for data. For unsigned
        // types 0 would pull the range down from 5 to 0; for signed types 0 is the highest valid
        // value, so missing lines would turn white.
        const double v = (sign ? -5 : 5) + i;
        uint8_t b[8] = {};
        switch (type) {
        case ESampleType::Float32: {
            const float f = float(v);
            std::memcpy(b, &f, 4);
            break;
        }
        case ESampleType::Float64:
            std::memcpy(b, &v, 8);
            break;
        default: {
            const int64_t n = int64_t(v);
            std::memcpy(b, &n, 8); // the low bytes on this little-endian host
        }
        }
        // Only the type's own width is kept. The low bytes of a negative int64_t are the same
        // number in the narrower type: -5 gives 0xFB for Int8.
        bytes.insert(bytes.end(), b, b + width);
    }
    RasterLayout l;
    l.m_strDataFile = WriteFile(std::string("missing_") + SampleTypeName(type), bytes);
    l.m_eType = type;
    l.m_eOrder = EByteOrder::Lsb;
    l.m_nLines = 4;
    l.m_nSamples = 3;
    const CRaster r = ReadRaster(l);
    ASSERT_EQ(r.LinesPresent(0), 2);
    EXPECT_FALSE(r.IsMissingLine(0, 1));
    EXPECT_TRUE(r.IsMissingLine(0, 2));
    const auto range = r.ValidRange(0);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->m_fLo, sign ? -5 : 5);
    EXPECT_EQ(range->m_fHi, sign ? 0 : 10);

    uint32_t counts[256] = {};
    // Bytes are displayed through DisplayLine8 and the wider or signed types through
    // CDisplayMapper, so both paths have to skip the missing lines.
    if (type == ESampleType::UInt8) {
        uint8_t line[3];
        for (int k = 0; k < 4; ++k) {
            DisplayLine8(r, 0, k, line, counts);
            if (k >= 2) {
                // The OR is 0 only if all three pixels are 0.
                EXPECT_EQ(line[0] | line[1] | line[2], 0) << k;
            }
        }
    } else {
        const CDisplayMapper mapper(r, 0);
        ASSERT_TRUE(mapper.GetRange());
        EXPECT_EQ(mapper.GetRange()->m_fLo, range->m_fLo);
        uint16_t line[3];
        for (int k = 0; k < 4; ++k) {
            // The mapper counts in one of two ways. If it has pattern counts, CountHistogram fills
            // the bins after the loop, and passing counts here as well would count values twice.
            mapper.Line(k, line, mapper.HasPatternCounts() ? nullptr : counts);
            if (k >= 2) {
                EXPECT_EQ(line[0] | line[1] | line[2], 0) << k;
            }
        }
        if (mapper.HasPatternCounts())
            mapper.CountHistogram(counts);
        const std::vector<uint16_t> all = NormalizeBand(r, 0, mapper.GetRange());
        for (size_t i = 6; i < all.size(); ++i)
            EXPECT_EQ(all[i], 0) << i;
    }
    uint64_t total = 0;
    for (uint32_t c : counts)
        total += c;
    EXPECT_EQ(total, 6u) << "only the present values are counted";
}

INSTANTIATE_TEST_SUITE_P(Types, MissingLineTest,
                         ::testing::Values(ESampleType::UInt8, ESampleType::Int8, ESampleType::UInt16,
                                           ESampleType::Int16, ESampleType::Int32, ESampleType::UInt32,
                                           ESampleType::Float32, ESampleType::Float64),
                         [](const auto& info) { return std::string(SampleTypeName(info.param)); });

// The label's decimal constant names the float32 nearest to it (-1.0E32 is stored as
// -1.0000000331813535e32): constants and valid limits are compared as the sample type holds them.
struct PrecisionCase {
    const char* name;
    std::vector<double> special;
    // An empty limit leaves that side open.
    std::optional<double> validMin, validMax;
    double lo, hi;  // the valid range that remains
    uint32_t valid; // values counted in the histogram
};

class SpecialPrecisionTest : public ::testing::TestWithParam<PrecisionCase> {};

TEST_P(SpecialPrecisionTest, ConstantRoundedToTheSampleType) {
    const PrecisionCase& c = GetParam();
    // The file holds these in host order, which the layout's Lsb matches on a little-endian
    // machine. The last value is the largest finite float.
    const float values[] = {-1.0e32f, 0.1f, 2.5f, 3.4028235e38f};
    RasterLayout l;
    l.m_strDataFile =
        WriteFile(std::string("precision_") + c.name,
                  std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(values),
                                       reinterpret_cast<const uint8_t*>(values) + sizeof values));
    l.m_eType = ESampleType::Float32;
    l.m_eOrder = EByteOrder::Lsb;
    l.m_nLines = 1;
    l.m_nSamples = 4;
    l.m_vecSpecial = c.special;
    // One name for each constant, so that the two lists stay equally long.
    l.m_vecSpecialNames.assign(c.special.size(), "MISSING");
    l.m_fValidMin = c.validMin;
    l.m_fValidMax = c.validMax;
    const CRaster r = ReadRaster(l);
    const auto range = r.ValidRange(0);
    ASSERT_TRUE(range) << c.name;
    EXPECT_EQ(range->m_fLo, c.lo) << c.name;
    EXPECT_EQ(range->m_fHi, c.hi) << c.name;
    uint32_t counts[256] = {};
    CDisplayMapper(r, 0).CountHistogram(counts);
    uint32_t total = 0;
    for (uint32_t n : counts)
        total += n;
    EXPECT_EQ(total, c.valid) << c.name;
}

// 0.1f is about 0.10000000149, a little above the double 0.1. In valid_max_tenth a comparison in
// double would put that sample above the maximum and leave no valid value; with the limit rounded
// to float it stays, as the only one. In high_saturation the same rounding is what makes the
// constant 0.1 match the sample.
INSTANTIATE_TEST_SUITE_P(
    Keywords, SpecialPrecisionTest,
    ::testing::Values(
        PrecisionCase{"missing", {-1.0e32, 3.4028235e38}, {}, {}, double(0.1f), 2.5, 2},
        PrecisionCase{"high_saturation", {0.1, -1.0e32}, {}, {}, 2.5, double(3.4028235e38f), 2},
        PrecisionCase{"valid_limits", {}, 0.1, 2.5, double(0.1f), 2.5, 2},
        PrecisionCase{"valid_max_tenth", {-1.0e32, 3.4028235e38}, {}, 0.1, double(0.1f), double(0.1f), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InSampleType, RoundsOnlyFloat32AndKeepsTheEdges) {
    EXPECT_EQ(InSampleType(-1.0e32, ESampleType::Float32), double(-1.0e32f));
    EXPECT_EQ(InSampleType(-1.0e32, ESampleType::Float64), -1.0e32);
    EXPECT_EQ(InSampleType(7, ESampleType::Int16), 7);
    // -3.40282347E+38 as labels write -FLT_MAX, just past it; 1e300 is no float at all.
    EXPECT_EQ(InSampleType(-3.40282347e38, ESampleType::Float32), -double(std::numeric_limits<float>::max()));
    // A plain cast of a double beyond the float range has no defined result in C++, so this case
    // needs its own answer.
    EXPECT_EQ(InSampleType(1e300, ESampleType::Float32), std::numeric_limits<double>::infinity());
}
