// The modern label readers: the ODL grammar, PDS3 pointers and types, VICAR labels, and every real
// sample read to exactly the values an independent reader (GDAL) read from it.
#include "formats/Formats.h"
#include "formats/odl/OdlLabel.h"
#include "formats/odl/Pds3Format.h"
#include "formats/vicar/VicarFormat.h"
#include "raster/Npy.h"
#include "raster/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The trailing slash matters, because file names and "expected/" are appended to this path
// directly. KELDAN_SOURCE_DIR has to be defined by the build as a string.
const std::string kSamples = std::string(KELDAN_SOURCE_DIR) + "/samples/modern/";

// Reads in binary mode so that byte counts are exact. A file that cannot be opened gives an empty
// string, not an error, so the caller has to notice it by size.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- ODL grammar ----------------------------------------------------------------------------------

TEST(Odl, ValuesOfEveryKind) {
    // One label holds every kind of value, and mixes CRLF with bare LF line ends, so both have to
    // end a statement. The first two lines also show that a comment on a line of its own is passed
    // over.
    const COdlObject root = ParseOdl("PDS_VERSION_ID = PDS3\r\n"
                                     "/* a comment */\r\n"
                                     "A = 2#0000111111111111#\r\n"
                                     "B = 16#FF7FFFFB# /* bits of a real */\r\n"
                                     "C = -16#4B#\r\n"
                                     "D = 16#-4B#\r\n"
                                     "E = 1.5E3\r\n"
                                     "F = \"first line\r\n   second  line\"\r\n"
                                     "G = 'N/A'\r\n"
                                     "H = (1 <KM>, \"x\", (2, 3))\r\n"
                                     "I = {A, B}\r\n"
                                     "J = 75 <M/PIXEL>\n"
                                     "K = N/A\n"
                                     "END\n"
                                     "L = 1\n");
    // Twelve one bits after four zeros: leading zeros in a radix literal do not change the value.
    EXPECT_EQ(root.Find("A")->AsInteger(), 0x0FFF);
    // RadixBits gives the bit pattern as written, for constants that stand for the bits of a real
    // and not for a number. The comment after the closing # is not part of the value.
    EXPECT_EQ(root.Find("B")->RadixBits(), 0xFF7FFFFBull);
    // The minus sign may stand before the radix or inside the digits; 0x4B is 75, so both forms
    // give -75.
    EXPECT_EQ(root.Find("C")->AsInteger(), -75);
    EXPECT_EQ(root.Find("D")->AsInteger(), -75);
    EXPECT_EQ(root.Find("E")->AsReal(), 1500.0);
    // A value written as a real is never offered as an integer, even when it is whole: 1.5E3 is
    // 1500, yet AsInteger is empty.
    EXPECT_EQ(root.Find("E")->AsInteger(), std::nullopt);
    // Inside double quotes a line break with the blanks around it, and any run of blanks, folds
    // into a single space.
    EXPECT_EQ(root.Find("F")->AsText(), "first line second line");
    // The quote character decides the kind: single quotes make a Symbol, while double quotes make
    // Text.
    EXPECT_EQ(root.Find("G")->m_eKind, COdlValue::Symbol);
    EXPECT_EQ(root.Find("G")->AsText(), "N/A");
    const COdlValue* h = root.Find("H");
    // The nested (2, 3) counts as one item, so the sequence has three items and not four. The
    // assertion stops the test before the items are indexed.
    ASSERT_EQ(h->m_vecItems.size(), 3u);
    // A unit belongs to the item it follows, and is kept without its angle brackets.
    EXPECT_EQ(h->m_vecItems[0].m_strUnit, "KM");
    EXPECT_EQ(h->m_vecItems[2].m_vecItems.size(), 2u);
    EXPECT_EQ(root.Find("I")->m_eKind, COdlValue::Set);
    EXPECT_EQ(root.Find("J")->m_strUnit, "M/PIXEL");
    EXPECT_EQ(root.Find("J")->AsInteger(), 75);
    // An unquoted slash is part of the word; only a slash followed by a star would open a comment.
    EXPECT_EQ(root.Find("K")->AsText(), "N/A");
    EXPECT_EQ(root.Find("L"), nullptr) << "nothing after END is label";
}

TEST(Odl, NestedBlocksAndABrokenLine) {
    const COdlObject root = ParseOdl("PRODUCT_ID  \"X\"\n" // no `=`: skipped, not fatal
                                     "OBJECT = FILE\n"
                                     "  GROUP = G\n  TARGET_NAME = MARS\n  END_GROUP = G\n"
                                     "  OBJECT = IMAGE\n    LINES = 3\n  END_OBJECT\n"
                                     "END_OBJECT = FILE\n"
                                     "AFTER = 1\n"
                                     "END\n");
    EXPECT_EQ(root.Find("PRODUCT_ID"), nullptr);
    // Object names match without regard to case: the label says FILE.
    const COdlObject* file = root.FindObject("file");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->FindObject("IMAGE"), nullptr);
    EXPECT_EQ(file->FindObject("IMAGE")->Find("LINES")->AsInteger(), 3);
    // TARGET_NAME lies two levels down, in group G inside object FILE; FindDeep descends through
    // groups as well as objects.
    EXPECT_EQ(root.FindDeep("TARGET_NAME")->AsText(), "MARS");
    // AFTER lands in the root only if the bare END_OBJECT closed IMAGE and the named one closed
    // FILE. Had the bare one been ignored, AFTER would sit inside a block that was still open.
    EXPECT_EQ(root.Find("AFTER")->AsInteger(), 1) << "END_OBJECT without a name closes its object";
}

TEST(Odl, UnterminatedTextCommentAndDeepNestingEndCleanly) {
    // Text whose quote never closes still yields a value of kind Text; what it holds is left open
    // here.
    EXPECT_EQ(ParseOdl("A = \"never closed\n B = 2").Find("A")->m_eKind, COdlValue::Text);
    EXPECT_EQ(ParseOdl("A = 1 /* never closed").Find("A")->AsInteger(), 1);
    // Ten thousand open brackets would take a parser that recurses once per bracket just as deep,
    // so nesting has to be bounded. Only the presence of A is required, not its contents.
    std::string deep = "A = " + std::string(10000, '(');
    EXPECT_NE(ParseOdl(deep).Find("A"), nullptr);
    std::string objects;
    for (int i = 0; i < 5000; ++i)
        objects += "OBJECT = X\n";
    // Five thousand objects that never close. Nothing is expected of the result; the step passes
    // when the call returns.
    ParseOdl(objects);
}

TEST(Radix, FormsAndFaults) {
    int64_t v;
    uint64_t bits;
    // The return value tells whether the literal is well formed; the number and its bit pattern
    // come back through the two references. 7 x 64 + 7 x 8 + 7 = 511.
    EXPECT_TRUE(ParseRadix("8#777#", v, bits));
    EXPECT_EQ(v, 511);
    // The digit 2 does not exist in base 2. The cases after it are a base above 16, more
    // hexadecimal digits than 64 bits can hold, and a literal with no digits.
    EXPECT_FALSE(ParseRadix("2#102#", v, bits));
    EXPECT_FALSE(ParseRadix("17#1#", v, bits));
    EXPECT_FALSE(ParseRadix("16#FFFFFFFFFFFFFFFFF#", v, bits));
    EXPECT_FALSE(ParseRadix("16##", v, bits));
}

// ---- PDS3 layouts ---------------------------------------------------------------------------------

RasterLayout LayoutOf(const std::string& label, const std::string& labelPath = "/tmp/x.IMG") {
    // Goes straight from label text to layout, with no label file on disk. The default path is
    // only a name that pointers are resolved against; no test creates it.
    return Pds3LayoutFromLabel(ParseOdl(label), labelPath);
}

// The pointer goes in as written, so callers pass their own quotes, brackets and units. Each line
// in the image argument must end with a newline, because END_OBJECT follows at once. Records are
// 100 bytes, which sets the offsets expected of record pointers.
std::string ImageLabel(const std::string& pointer, const std::string& image) {
    return "PDS_VERSION_ID = PDS3\nRECORD_BYTES = 100\n^IMAGE = " + pointer +
           "\nOBJECT = IMAGE\nLINES = 2\nLINE_SAMPLES = 3\n" + image + "END_OBJECT = IMAGE\nEND\n";
}

// One row of the type table: a SAMPLE_TYPE and SAMPLE_BITS pair as the label gives it, then the
// sample type and byte order it must become.
struct TypeCase {
    const char* sampleType;
    int bits;
    ESampleType type;
    EByteOrder order;
};

class Pds3TypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(Pds3TypeTest, TheStandardsByteOrder) {
    const TypeCase& c = GetParam();
    const RasterLayout l = LayoutOf(ImageLabel("1", std::string("SAMPLE_TYPE = ") + c.sampleType +
                                                        "\nSAMPLE_BITS = " + std::to_string(c.bits) + "\n"));
    // The type name is added to the message because a failing parameter of a plain struct would
    // otherwise print as raw bytes.
    EXPECT_EQ(l.m_eType, c.type) << c.sampleType;
    EXPECT_EQ(l.m_eOrder, c.order) << c.sampleType;
}

// Names without a machine prefix are most significant byte first, as are the MSB, SUN and MAC
// ones; LSB and PC names are the reverse. VAX splits: its integers are plain little-endian, but
// its reals need an order of their own, since VAX floating point is not byte-swapped IEEE. Types
// of 8 bits still carry the order their name implies.
INSTANTIATE_TEST_SUITE_P(
    SampleTypes, Pds3TypeTest,
    ::testing::Values(TypeCase{"UNSIGNED_INTEGER", 16, ESampleType::UInt16, EByteOrder::Msb},
                      TypeCase{"MSB_UNSIGNED_INTEGER", 8, ESampleType::UInt8, EByteOrder::Msb},
                      TypeCase{"LSB_UNSIGNED_INTEGER", 32, ESampleType::UInt32, EByteOrder::Lsb},
                      TypeCase{"PC_UNSIGNED_INTEGER", 16, ESampleType::UInt16, EByteOrder::Lsb},
                      TypeCase{"VAX_UNSIGNED_INTEGER", 16, ESampleType::UInt16, EByteOrder::Lsb},
                      TypeCase{"MSB_INTEGER", 32, ESampleType::Int32, EByteOrder::Msb},
                      TypeCase{"INTEGER", 8, ESampleType::Int8, EByteOrder::Msb},
                      TypeCase{"SUN_INTEGER", 16, ESampleType::Int16, EByteOrder::Msb},
                      TypeCase{"MAC_INTEGER", 64, ESampleType::Int64, EByteOrder::Msb},
                      TypeCase{"LSB_INTEGER", 16, ESampleType::Int16, EByteOrder::Lsb},
                      TypeCase{"PC_INTEGER", 32, ESampleType::Int32, EByteOrder::Lsb},
                      TypeCase{"VAX_INTEGER", 16, ESampleType::Int16, EByteOrder::Lsb},
                      TypeCase{"IEEE_REAL", 32, ESampleType::Float32, EByteOrder::Msb},
                      TypeCase{"FLOAT", 64, ESampleType::Float64, EByteOrder::Msb},
                      TypeCase{"REAL", 32, ESampleType::Float32, EByteOrder::Msb},
                      TypeCase{"MAC_REAL", 32, ESampleType::Float32, EByteOrder::Msb},
                      TypeCase{"SUN_REAL", 64, ESampleType::Float64, EByteOrder::Msb},
                      TypeCase{"PC_REAL", 32, ESampleType::Float32, EByteOrder::Lsb},
                      TypeCase{"VAX_REAL", 32, ESampleType::Float32, EByteOrder::Vax},
                      TypeCase{"VAX_REAL", 64, ESampleType::Float64, EByteOrder::Vax}));

struct PointerCase {
    const char* pointer;
    uint64_t offset;
};

class Pds3PointerTest : public ::testing::TestWithParam<PointerCase> {};

TEST_P(Pds3PointerTest, OneBasedRecordsAndBytes) {
    const RasterLayout l = LayoutOf(
        ImageLabel(GetParam().pointer, "SAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 8\n"), "/tmp/x.IMG");
    // Record 12 starts after eleven records of 100 bytes, so at 1100; with the <BYTES> unit the
    // same number means the twelfth byte, at offset 11. Pointer 1 is the start of the file either
    // way.
    EXPECT_EQ(l.m_nOffset, GetParam().offset) << GetParam().pointer;
    // A pointer without a file name means that the image lies in the label's own file.
    EXPECT_EQ(l.m_strDataFile, "/tmp/x.IMG");
}

INSTANTIATE_TEST_SUITE_P(Pointers, Pds3PointerTest,
                         ::testing::Values(PointerCase{"12", 1100}, PointerCase{"12 <BYTES>", 11},
                                           PointerCase{"1", 0}));

TEST(Pds3, DataFileIsFoundBesideTheLabelWithoutRegardToCase) {
    const auto dir = std::filesystem::temp_directory_path() / "keldan_pds3_case";
    std::filesystem::create_directories(dir);
    // The name on disk is lower case while the label asks for F.IMG.
    std::ofstream(dir / "f.img") << "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
    const std::string label = (dir / "F.LBL").string();
    // The three ways to name a detached file: with a record, with a byte, and alone.
    for (const char* pointer : {"(\"F.IMG\", 3)", "(\"F.IMG\", 3 <BYTES>)", "\"F.IMG\""}) {
        const RasterLayout l =
            LayoutOf(ImageLabel(pointer, "SAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 8\n"), label);
        // The layout must carry the name as it is on disk, not as the label spells it, or the file
        // could not be opened where case matters.
        EXPECT_EQ(l.m_strDataFile, (dir / "f.img").string()) << pointer;
    }
    // Record 3 starts at (3 - 1) x 100 = 200. The file written above is shorter than that, so the
    // offset must come from the label without a check of the file's length.
    EXPECT_EQ(LayoutOf(ImageLabel("(\"F.IMG\", 3)", "SAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 8\n"), label)
                  .m_nOffset,
              200u);
    try {
        LayoutOf(ImageLabel("\"GONE.IMG\"", "SAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 8\n"), label);
        // Reached only when nothing was thrown; the catch below then checks that the message names
        // the file that was not found.
        FAIL();
    } catch (const CRasterError& e) {
        EXPECT_NE(std::string(e.what()).find("GONE.IMG"), std::string::npos);
    }
}

// The image lines of a faulty label, and a piece of text the error message must contain. The rest
// of the message is free to change.
struct FaultCase {
    const char* image;
    const char* message;
};

class Pds3FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Pds3FaultTest, ClearMessage) {
    // The label is built here and not by ImageLabel, because that one always writes LINES and
    // LINE_SAMPLES, and a case must be able to leave them out or set its own.
    const std::string label = std::string("PDS_VERSION_ID = PDS3\n^IMAGE = 1\nOBJECT = IMAGE\n") +
                              GetParam().image + "END_OBJECT = IMAGE\nEND\n";
    try {
        LayoutOf(label);
        FAIL() << GetParam().message;
    } catch (const CRasterError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Apart from the missing LINES, the unsupported keywords must be quoted with their value, so a
// user can find them in the label. The last case is valid in form but asks for 100000 x 100000 x 8
// bytes, about 80 GB, and must be refused by size before any data is read.
INSTANTIATE_TEST_SUITE_P(
    Faults, Pds3FaultTest,
    ::testing::Values(
        FaultCase{"LINE_SAMPLES = 3\nSAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 8\n", "LINES is missing"},
        FaultCase{"LINES = 3\nLINE_SAMPLES = 3\nSAMPLE_TYPE = WEIRD\nSAMPLE_BITS = 8\n",
                  "SAMPLE_TYPE = WEIRD"},
        FaultCase{"LINES = 3\nLINE_SAMPLES = 3\nSAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 12\n",
                  "SAMPLE_BITS = 12"},
        FaultCase{"LINES = 3\nLINE_SAMPLES = 3\nSAMPLE_TYPE = PC_REAL\nSAMPLE_BITS = 16\n",
                  "SAMPLE_BITS = 16"},
        FaultCase{
            "LINES = 3\nLINE_SAMPLES = 3\nSAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 8\nENCODING_TYPE = JP2\n",
            "ENCODING_TYPE = JP2"},
        FaultCase{"LINES = 100000\nLINE_SAMPLES = 100000\nSAMPLE_TYPE = PC_REAL\nSAMPLE_BITS = 64\n",
                  "memory"}));

TEST(Pds3, SpecialValuesScalingAndMask) {
    const RasterLayout l = LayoutOf(ImageLabel("1", "SAMPLE_TYPE = PC_REAL\nSAMPLE_BITS = 32\n"
                                                    "MISSING_CONSTANT = 16#FF7FFFFB#\n"
                                                    "CORE_HIGH_REPR_SATURATION = \"16#FF7FFFFF#\"\n"
                                                    "INVALID_CONSTANT = -1.5\n"
                                                    "VALID_MINIMUM = 0.0\nVALID_MAXIMUM = 10\n"
                                                    "SCALING_FACTOR = 0.5\nOFFSET = 2\nUNIT = \"W/M**2\"\n"));
    // The order is the reader's and not the label's: INVALID_CONSTANT comes last of the three in
    // the label but second here. Code that indexes this list must not assume label order.
    ASSERT_EQ(l.m_vecSpecial.size(), 3u);
    // The radix constant is taken as the bits of a 32-bit real, not as an integer. The digits are
    // read as written, most significant first, although PC_REAL samples are little-endian.
    EXPECT_EQ(l.m_vecSpecial[0], -3.4028226550889045e+38);
    EXPECT_EQ(l.m_vecSpecial[1], -1.5);
    // A radix literal inside double quotes is decoded too; 0xFF7FFFFF is the lowest finite 32-bit
    // float.
    EXPECT_EQ(l.m_vecSpecial[2], -3.4028234663852886e+38);
    EXPECT_EQ(l.m_fValidMin, 0.0);
    EXPECT_EQ(l.m_fValidMax, 10.0);
    EXPECT_EQ(l.m_fScalingFactor, 0.5);
    EXPECT_EQ(l.m_fOffsetValue, 2.0);
    EXPECT_EQ(l.m_strUnit, "W/M**2");
    const RasterLayout m =
        LayoutOf(ImageLabel("1", "SAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 16\n"
                                 "SAMPLE_BIT_MASK = 2#0000111111111111#\nMISSING_CONSTANT = 0.0\n"));
    EXPECT_EQ(m.m_nBitMask, 0x0FFFu);
    // A special value written as a real is accepted for integer samples, and is held as a double
    // like all the others.
    EXPECT_EQ(m.m_vecSpecial, std::vector<double>{0.0});
}

TEST(Pds3, BandStorageAndFrames) {
    const RasterLayout bil =
        LayoutOf(ImageLabel("1", "SAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 8\nBANDS = 2\n"
                                 "BAND_STORAGE_TYPE = LINE_INTERLEAVED\nLINE_PREFIX_BYTES = 4\n"));
    EXPECT_EQ(bil.m_eStorage, EBandStorage::Bil);
    EXPECT_EQ(bil.m_nLinePrefix, 4);
    // With the same BIL storage the VICAR test below expects this flag set, so the two formats
    // place prefix bytes by different rules, and the line layout cannot be worked out from the
    // storage type alone.
    EXPECT_FALSE(bil.m_bPrefixPerBandLine);
    const RasterLayout bip =
        LayoutOf(ImageLabel("1", "SAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 8\nBANDS = 3\n"
                                 "BAND_STORAGE_TYPE = SAMPLE_INTERLEAVED\n"));
    EXPECT_EQ(bip.m_eStorage, EBandStorage::Bip);
}

// LINE_DISPLAY_DIRECTION / SAMPLE_DISPLAY_DIRECTION decide where line 0 and sample 0 are drawn.
TEST(Pds3, DisplayDirection) {
    // Each row gives the keywords and the three flags they must set. Quotes and lower case are
    // accepted, and missing or unknown directions leave the defaults of down and right. Lines that
    // run left or right mean that the axes are swapped: RIGHT with DOWN is a pure transpose, while
    // LEFT with UP also reverses both axes.
    struct {
        const char* keywords;
        bool bottomToTop, rightToLeft, transposed;
    } cases[] = {
        {"", false, false, false},
        {"LINE_DISPLAY_DIRECTION = DOWN\nSAMPLE_DISPLAY_DIRECTION = RIGHT\n", false, false, false},
        {"LINE_DISPLAY_DIRECTION = UP\n", true, false, false},
        {"SAMPLE_DISPLAY_DIRECTION = \"LEFT\"\n", false, true, false},
        {"LINE_DISPLAY_DIRECTION = up\nSAMPLE_DISPLAY_DIRECTION = LEFT\n", true, true, false},
        {"LINE_DISPLAY_DIRECTION = RIGHT\nSAMPLE_DISPLAY_DIRECTION = DOWN\n", false, false, true},
        {"LINE_DISPLAY_DIRECTION = LEFT\nSAMPLE_DISPLAY_DIRECTION = UP\n", true, true, true},
        {"LINE_DISPLAY_DIRECTION = SIDEWAYS\n", false, false, false},
    };
    for (const auto& c : cases) {
        const RasterLayout l = LayoutOf(
            ImageLabel("1", std::string("SAMPLE_TYPE = MSB_INTEGER\nSAMPLE_BITS = 8\n") + c.keywords));
        EXPECT_EQ(l.m_bBottomToTop, c.bottomToTop) << c.keywords;
        EXPECT_EQ(l.m_bRightToLeft, c.rightToLeft) << c.keywords;
        EXPECT_EQ(l.m_bTransposed, c.transposed) << c.keywords;
    }
}

// Covers VICAR parsing from the raw text of the items to byte positions: quoting, type and order
// keywords, binary prefixes and headers, labels that must be refused, and recognition of the first
// item.
TEST(Vicar, LabelItemsAndLayout) {
    const std::string text =
        "LBLSIZE=400             FORMAT='HALF'  TYPE='IMAGE'  ORG='BIL'  NL=2  NS=3  NB=2  "
        "NBB=4  NLB=1  INTFMT='HIGH'  NAME='IT''S'  LIST=('A)', 2)";
    const CVicarLabel label = ParseVicarLabel(text);
    // A doubled quote inside a quoted value stands for one quote.
    EXPECT_EQ(label.FindText("NAME"), "IT'S");
    // A list is kept as its raw text, brackets and quotes included. The bracket inside 'A)' must
    // not end it.
    EXPECT_EQ(label.FindText("LIST"), "('A)', 2)");
    const RasterLayout l = VicarLayoutFromLabel(label, "/tmp/v.vic");
    EXPECT_EQ(l.m_eType, ESampleType::Int16);
    EXPECT_EQ(l.m_eOrder, EByteOrder::Msb);
    EXPECT_EQ(l.m_eStorage, EBandStorage::Bil);
    EXPECT_TRUE(l.m_bPrefixPerBandLine);
    EXPECT_EQ(l.m_nLinePrefix, 4);
    EXPECT_EQ(l.m_nOffset, 400u + 10u); // one binary header record of 4 + 3 x 2 bytes
    EXPECT_EQ(VicarLayoutFromLabel(ParseVicarLabel("LBLSIZE=60 FORMAT='REAL' NL=1 NS=1"), "/tmp/v").m_eOrder,
              EByteOrder::Vax)
        << "REALFMT defaults to VAX";
    // In turn: an unsupported sample format, a record too short for four samples, no NL, two kinds
    // of compression, and a BIP record of 2 bytes that cannot hold three bands.
    for (const char* bad :
         {"LBLSIZE=60 FORMAT='COMP' NL=1 NS=1", "LBLSIZE=60 NL=1 NS=4 RECSIZE=2", "LBLSIZE=60 NS=4",
          "LBLSIZE=60 NL=1 NS=4 COMPRESS='BASIC'", "LBLSIZE=60 NL=1 NS=4 COMPRESS='BASIC2'",
          "LBLSIZE=60 ORG='BIP' NB=3 NL=1 NS=4 RECSIZE=2"})
        EXPECT_THROW(VicarLayoutFromLabel(ParseVicarLabel(bad), "/tmp/v"), CRasterError) << bad;
    // Blanks around the first item's `=` as some writers put them.
    for (const char* head : {"LBLSIZE=60 ", "LBLSIZE = 60 ", "LBLSIZE  =60\0"}) {
        EXPECT_TRUE(IsVicarLabelStart(head)) << head;
        EXPECT_EQ(VicarLabelSize(head), 60) << head;
    }
    // A longer keyword, a missing equals sign and a blank before the keyword must each be refused,
    // so that other files are not taken for VICAR.
    for (const char* head : {"LBLSIZEX=60", "LBLSIZE 60", " LBLSIZE=60"})
        EXPECT_FALSE(IsVicarLabelStart(head)) << head;
    // BIP: a record holds one pixel's bands, here after a 2-byte prefix and with 2 bytes of padding.
    const RasterLayout bip = VicarLayoutFromLabel(
        ParseVicarLabel("LBLSIZE=100 FORMAT='HALF' ORG='BIP' NB=2 NS=3 NL=2 NBB=2 RECSIZE=8"), "/tmp/v");
    // The step between pixels is the whole record: 2 prefix bytes, two bands of 2 bytes and 2
    // bytes of padding make 8. A line of three pixels is then 24 bytes.
    EXPECT_EQ(bip.SampleStep(), 8u);
    EXPECT_EQ(bip.LineStride(), 24u);
    // Label, one full line, the prefix of the first pixel, then one band of 2 bytes: 128.
    EXPECT_EQ(bip.LineStart(1, 1), 100u + 24u + 2u + 2u);
}

// ---- Real samples, against the independent reader ---------------------------------------------------

struct SampleCase {
    // Relative to the samples folder, and may include a subfolder.
    const char* file;
    const char* expected; // .npy under expected/
    const char* format;
};

class RealSampleTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(RealSampleTest, ValuesMatchTheIndependentReader) {
    const SampleCase& c = GetParam();
    const std::string path = kSamples + c.file;
    const std::string head = ReadProbeBytes(path);
    // The format is chosen from the path and the first bytes, as for any file, so this also tests
    // that the right reader claims each sample.
    const CRasterFormat* format = FindRasterFormat(path, head);
    ASSERT_NE(format, nullptr) << c.file;
    EXPECT_STREQ(format->GetName(), c.format);
    const CRaster raster = ReadRaster(format->ReadLayout(path, head));
    // Every line must really have been read; otherwise a short file could pass for a complete one
    // until the bytes are compared.
    for (int64_t b = 0; b < raster.GetBands(); ++b)
        EXPECT_EQ(raster.LinesPresent(b), raster.GetLines());
    const std::string expected = Slurp(kSamples + "expected/" + c.expected);
    // Rebuilds the whole .npy file in memory, so that the comparison covers the shape and type in
    // the header as well as the samples. Comparing bytes also treats NaN samples as equal when
    // their bits are.
    const std::string got = NpyHeaderFor(raster) + std::string(reinterpret_cast<const char*>(raster.Data()),
                                                               size_t(raster.DataBytes()));
    ASSERT_EQ(got.size(), expected.size()) << c.file;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole images.
    EXPECT_TRUE(got == expected) << c.file;
}

// The vicar rows share their expected files with PDS3 rows, so both readers must arrive at
// identical values and type for the same picture.
INSTANTIATE_TEST_SUITE_P(
    Samples, RealSampleTest,
    ::testing::Values(SampleCase{"FF01.LBL", "FF01.LBL.npy", "pds3"},
                      SampleCase{"FF01.IMG", "FF01.LBL.npy", "pds3"}, // its detached label wins over VICAR
                      SampleCase{"FLB_431397159EDR_F0141262FHAZ00323M1.IMG",
                                 "FLB_431397159EDR_F0141262FHAZ00323M1.IMG.npy", "pds3"},
                      SampleCase{"pds3_1band.IMG", "pds3_1band.IMG.npy", "pds3"},
                      SampleCase{"pds3_1band_float.IMG", "pds3_1band_float.IMG.npy", "pds3"},
                      SampleCase{"pds3_3bands.IMG", "pds3_3bands.IMG.npy", "pds3"},
                      SampleCase{"vicar/ff01.vic", "FF01.LBL.npy", "vicar"},
                      SampleCase{"vicar/flb_hazcam.vic", "FLB_431397159EDR_F0141262FHAZ00323M1.IMG.npy",
                                 "vicar"}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in test names, and they must be
        // unique. A new sample must therefore not differ from another only in punctuation.
        std::string n = info.param.file;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(RealSample, MslEdrLabelFacts) {
    const std::string path = kSamples + "FLB_431397159EDR_F0141262FHAZ00323M1.IMG";
    // Calls the PDS3 reader directly, since the choice of format is tested above, and checks label
    // facts that the sample values alone do not show: the 12-bit mask in 16-bit samples, the
    // special value and the target.
    const RasterLayout l = CPds3Format().ReadLayout(path, ReadProbeBytes(path));
    EXPECT_EQ(l.m_nBitMask, 0x0FFFu);
    EXPECT_EQ(l.m_vecSpecial, std::vector<double>{0.0});
    EXPECT_EQ(l.m_eType, ESampleType::Int16);
    EXPECT_FALSE(l.m_info.m_strTarget.empty());
}

} // namespace
