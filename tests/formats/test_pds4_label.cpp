/*
 * Checks the PDS4 label reader on its own, without reading a raster: label text or a label file
 * goes in, and a status with a message comes out beside a CPDS4Product holding the image arrays,
 * the descriptive fields and the flat list of entries. Product labels are checked first, then
 * labels put together from small XML pieces, each turning on one rule of axes, types, namespaces
 * or display direction. The parsing of constants and the search for files beside a label are
 * tested directly. The refusals check the status, the wording, and that no array is left in the
 * product.
 */
#include "formats/PDS4TestSupport.h"
#include "formats/pds4/PDS4File.h"
#include "formats/pds4/PDS4Label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

CPDS4Result Read(const std::string& xml, CPDS4Product& product) {
    return ReadPDS4Label(xml, product);
}

// Returns a reference into the caller's product, so it holds only until that product is read into
// again or destroyed. A bad status is recorded but does not stop the function, hence the throw
// when there is nothing to refer to. The first array is returned without a check that it is the
// only one; a test that depends on this has to look at the size itself.
const CPDS4Array& OnlyArray(const std::string& xml, CPDS4Product& product) {
    const CPDS4Result r = Read(xml, product);
    EXPECT_EQ(r.m_status, EPDS4Read::Ok) << r.m_strError;
    if (product.m_arrays.empty())
        throw std::runtime_error("no array");
    return product.m_arrays[0];
}

} // namespace

// The products GDAL wrote from the PDS3 samples (one band or three, always as Array_3D_Image).
TEST(PDS4Samples, ArraysAsGdalReadsThem) {
    struct {
        const char* label;
        const char* file;
        const char* element;
        const char* sampleType;
        bool msb;
        int64_t lines, samples, bands;
        const char* storage;
        // The missing_constant as a double. For the float32 product it is the widened value of the
        // float with the bits 0xFF7FFFFB, so the comparison below can be exact.
        double missing;
    } cases[] = {
        {"ff01.xml", "ff01.img", "Array_3D_Image", "uint8", false, 1024, 1024, 1, "bsq", 0.0},
        {"flb_hazcam.xml", "flb_hazcam.img", "Array_3D_Image", "int16", false, 1024, 1024, 1, "bsq", 0.0},
        {"float32.xml", "float32.img", "Array_3D_Image", "float32", false, 10, 10, 1, "bsq",
         -3.4028226550889045e+38},
        {"three_bands_bil.xml", "three_bands_bil.img", "Array_3D_Image", "int16", false, 10, 10, 3, "bil",
         -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CPDS4Product product;
        const CPDS4Result r = ReadPDS4LabelFile(PDS4Fixture(c.label), product);
        // ASSERT leaves the whole test, not just this round of the loop, so the products after an
        // unreadable one are not checked.
        ASSERT_EQ(r.m_status, EPDS4Read::Ok) << r.m_strError;
        ASSERT_EQ(product.m_arrays.size(), 1u);
        const CPDS4Array& a = product.m_arrays[0];
        EXPECT_EQ(a.m_strElement, c.element);
        EXPECT_EQ(a.m_strLocalIdentifier, "image");
        EXPECT_EQ(a.m_strFileName, c.file);
        EXPECT_EQ(a.m_nOffset, 0);
        ASSERT_NE(a.m_pType, nullptr);
        EXPECT_STREQ(a.m_pType->pszSampleType, c.sampleType);
        // Single-byte types report false here as well, so bMSB does not mean that the file was
        // written on a little-endian machine.
        EXPECT_EQ(a.m_pType->bMSB, c.msb);
        EXPECT_EQ(a.GetLines(), c.lines);
        EXPECT_EQ(a.GetSamples(), c.samples);
        EXPECT_EQ(a.GetBands(), c.bands);
        EXPECT_STREQ(a.GetBandStorage(), c.storage);
        ASSERT_EQ(a.m_specials.size(), 1u);
        EXPECT_EQ(a.m_specials[0].m_strName, "missing_constant");
        EXPECT_EQ(a.m_specials[0].m_dValue, c.missing);
        EXPECT_FALSE(a.m_dScalingFactor || a.m_dValueOffset || a.m_strUnit);
        EXPECT_FALSE(a.m_bRightToLeft || a.m_bBottomToTop || a.m_bTransposed);
        // The label gives a bare file name. The search has to turn it into the full path of the
        // file beside the label.
        EXPECT_EQ(FindPDS4File(PDS4Fixture(c.label), a.m_strFileName), PDS4Fixture(c.file));
    }
}

TEST(PDS4Samples, LineInterleavedStrides) {
    CPDS4Product product;
    ASSERT_EQ(ReadPDS4LabelFile(PDS4Fixture("three_bands_bil.xml"), product).m_status, EPDS4Read::Ok);
    const CPDS4Array& a = product.m_arrays[0];
    EXPECT_EQ(a.Stride(EPDS4Axis::Sample), 1);
    EXPECT_EQ(a.Stride(EPDS4Axis::Band), 10);
    EXPECT_EQ(a.Stride(EPDS4Axis::Line), 30);
}

TEST(PDS4Samples, LabelEntriesInDocumentOrderWithPaths) {
    CPDS4Product product;
    ASSERT_EQ(ReadPDS4LabelFile(PDS4Fixture("three_bands_bil.xml"), product).m_status, EPDS4Read::Ok);
    const auto& e = product.m_entries;
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(e[0].m_strKeyword, "Identification_Area/logical_identifier");
    EXPECT_EQ(e[0].m_strValue, "${LOGICAL_IDENTIFIER}");
    EXPECT_EQ(e[2].m_strKeyword, "Identification_Area/title");
    EXPECT_EQ(e[2].m_strValue, "three_bands_bil.xml");
    // Gives the index of the first entry with that path, or -1. The result is signed so that the
    // assertions can catch a missing entry before it is cast to size_t, where -1 would become a
    // huge index.
    const auto find = [&](const std::string& k) {
        for (size_t i = 0; i < e.size(); ++i)
            if (e[i].m_strKeyword == k)
                return static_cast<long>(i);
        return -1L;
    };
    // Prefixed elements under their local names; empty (nil) elements kept with an empty value.
    const long hAxis = find("Observation_Area/Discipline_Area/Display_Settings/Display_Direction/"
                            "horizontal_display_axis");
    ASSERT_GE(hAxis, 0);
    EXPECT_EQ(e[static_cast<size_t>(hAxis)].m_strValue, "Sample");
    const long start = find("Observation_Area/Time_Coordinates/start_date_time");
    ASSERT_GE(start, 0);
    EXPECT_EQ(e[static_cast<size_t>(start)].m_strValue, "");
    const long type = find("File_Area_Observational/Array_3D_Image/Element_Array/data_type");
    // A position after the display settings shows that the entries follow the document: the
    // observation area comes before the file area. The assertion also covers a missing entry,
    // since -1 is not greater than a valid index.
    ASSERT_GT(type, hAxis);
    EXPECT_EQ(e[static_cast<size_t>(type)].m_strValue, "SignedLSB2");
    EXPECT_EQ(e.back().m_strKeyword,
              "File_Area_Observational/Array_3D_Image/Special_Constants/missing_constant");
}

TEST(PDS4Samples, ImageInfoFields) {
    CPDS4Product product;
    ASSERT_EQ(ReadPDS4LabelFile(PDS4Fixture("float32.xml"), product).m_status, EPDS4Read::Ok);
    const CPDS4Info& i = product.m_info;
    EXPECT_EQ(i.m_strTitle, "float32.xml");
    EXPECT_EQ(i.m_strLogicalIdentifier, "${LOGICAL_IDENTIFIER}");
    // Targets, missions, hosts and instruments are lists, because a label may name several. What
    // the label does not name gives an empty list, and an empty start time gives an empty string,
    // not an error.
    EXPECT_EQ(i.m_targets, std::vector<std::string>{"${TARGET}"});
    EXPECT_EQ(i.m_missions, std::vector<std::string>{"${INVESTIGATION_AREA_NAME}"});
    EXPECT_EQ(i.m_instrumentHosts, std::vector<std::string>{"${OBSERVING_SYSTEM_NAME}"});
    EXPECT_TRUE(i.m_instruments.empty());
    EXPECT_EQ(i.m_strStartTime, "");
}

TEST(PDS4Label, ObservationFieldsOfAMissionLabel) {
    // The title is broken over two lines with LF, CR LF and runs of blanks. Those have to shrink
    // to single spaces, and the blanks at both ends have to go, in the title field and in the list
    // of entries alike.
    const std::string xml =
        "<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1'>"
        "<Identification_Area><logical_identifier>urn:nasa:pds:x:y:z</logical_identifier><title>\n"
        "    A title\r\n    over  lines </title>"
        "</Identification_Area><Observation_Area><Time_Coordinates>"
        "<start_date_time>2012-08-06T05:17:57Z</start_date_time><stop_date_time>2012-08-06T05:18:00Z"
        "</stop_date_time></Time_Coordinates><Investigation_Area><name>Mars Science Laboratory</name>"
        "</Investigation_Area><Observing_System><Observing_System_Component><name>Curiosity</name>"
        "<type>Host</type></Observing_System_Component><Observing_System_Component><name>Hazcam</name>"
        "<type>Instrument</type></Observing_System_Component></Observing_System>"
        "<Target_Identification><name>Mars</name><type>Planet</type></Target_Identification>"
        "<Target_Identification><name>Phobos</name><type>Satellite</type></Target_Identification>"
        "</Observation_Area><File_Area_Observational><File><file_name>a.img</file_name></File>" +
        PDS4Array2D("UnsignedByte", 2, 2) + "</File_Area_Observational></Product_Observational>";
    CPDS4Product product;
    ASSERT_EQ(Read(xml, product).m_status, EPDS4Read::Ok);
    const CPDS4Info& i = product.m_info;
    EXPECT_EQ(i.m_strTitle, "A title over lines");
    EXPECT_EQ(product.m_entries[1].m_strValue, "A title over lines");
    // Repeated Target_Identification elements are kept in the order of the label.
    EXPECT_EQ(i.m_targets, (std::vector<std::string>{"Mars", "Phobos"}));
    // Both components have the same element name. Only their type, Host or Instrument, decides
    // which list the name goes to.
    EXPECT_EQ(i.m_instrumentHosts, std::vector<std::string>{"Curiosity"});
    EXPECT_EQ(i.m_instruments, std::vector<std::string>{"Hazcam"});
    EXPECT_EQ(i.m_missions, std::vector<std::string>{"Mars Science Laboratory"});
    EXPECT_EQ(i.m_strStartTime, "2012-08-06T05:17:57Z");
    EXPECT_EQ(i.m_strStopTime, "2012-08-06T05:18:00Z");
}

// Namespaces by URI: the prefix a label happens to use tells nothing.
TEST(PDS4Label, ElementsAreMatchedByNamespaceUriNotPrefix) {
    // The PDS4 elements carry a prefix here while the default namespace is a foreign one, the
    // reverse of the usual label. A reader that compared the written names would miss the real
    // array and take the empty Array_2D_Image at the end.
    const std::string prefixed =
        "<pds:Product_Observational xmlns:pds='http://pds.nasa.gov/pds4/pds/v1' xmlns='urn:other'"
        " xmlns:d='http://pds.nasa.gov/pds4/disp/v1'><pds:Observation_Area><pds:Discipline_Area>"
        "<d:Display_Settings><d:Display_Direction><d:horizontal_display_direction>Right to Left"
        "</d:horizontal_display_direction></d:Display_Direction></d:Display_Settings></pds:Discipline_Area>"
        "</pds:Observation_Area><pds:File_Area_Observational><pds:File><pds:file_name>a.img</pds:file_name>"
        "</pds:File><pds:Array_2D><pds:offset>7</pds:offset><pds:axes>2</pds:axes><pds:Element_Array>"
        "<pds:data_type>UnsignedMSB2</pds:data_type></pds:Element_Array><pds:Axis_Array><pds:axis_name>Line"
        "</pds:axis_name><pds:elements>3</pds:elements><pds:sequence_number>1</pds:sequence_number>"
        "</pds:Axis_Array><pds:Axis_Array><pds:axis_name>Sample</pds:axis_name><pds:elements>4</pds:elements>"
        "<pds:sequence_number>2</pds:sequence_number></pds:Axis_Array></pds:Array_2D>"
        "<Array_2D_Image/></pds:File_Area_Observational></pds:Product_Observational>";
    CPDS4Product product;
    const CPDS4Array& a = OnlyArray(prefixed, product);
    // The array is a plain Array_2D. It counts as an image because its axes are Line and Sample.
    EXPECT_EQ(a.m_nOffset, 7);
    EXPECT_EQ(a.GetSamples(), 4);
    EXPECT_TRUE(a.m_bRightToLeft) << "settings without a reference hold for every array";
    EXPECT_EQ(product.m_arrays.size(), 1u) << "the unprefixed Array_2D_Image lies in another namespace";

    // A disp prefix bound to another URI is not the display dictionary.
    const std::string foreignDisp = PDS4Product(PDS4Array2D("UnsignedByte", 2, 2),
                                                "<x:Display_Settings xmlns:x='urn:x'><x:Display_Direction>"
                                                "<x:horizontal_display_direction>Right to Left"
                                                "</x:horizontal_display_direction></x:Display_Direction>"
                                                "</x:Display_Settings>");
    // The same product is filled a second time. If the first read's array stayed in front, it
    // would still say right to left and this would fail. The reference taken above must not be
    // used from here on.
    EXPECT_FALSE(OnlyArray(foreignDisp, product).m_bRightToLeft);
}

TEST(PDS4Label, DisplayDirectionBoundToItsArray) {
    // The array built below has the local identifier "image". The fifth case refers to "other", so
    // its directions must not reach the array even though both are reversed. The last case keeps
    // the usual directions but exchanges the two axes they belong to, which sets only the
    // transposed flag.
    struct {
        std::string settings;
        bool rightToLeft, bottomToTop, transposed;
    } cases[] = {
        {PDS4Display("Left to Right", "Top to Bottom"), false, false, false},
        {PDS4Display("Right to Left", "Top to Bottom"), true, false, false},
        {PDS4Display("Left to Right", "Bottom to Top"), false, true, false},
        {PDS4Display("Right to Left", "Bottom to Top"), true, true, false},
        {PDS4Display("Right to Left", "Bottom to Top", "other"), false, false, false},
        {PDS4Display("Left to Right", "Top to Bottom", "image", "Line", "Sample"), false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        CPDS4Product product;
        const CPDS4Array& a = OnlyArray(PDS4Product(PDS4Array2D("UnsignedByte", 2, 3), c.settings), product);
        EXPECT_EQ(a.m_bRightToLeft, c.rightToLeft);
        EXPECT_EQ(a.m_bBottomToTop, c.bottomToTop);
        EXPECT_EQ(a.m_bTransposed, c.transposed);
    }
}

TEST(PDS4Label, AxisOrderDecidesTheStorage) {
    struct {
        std::string axes;
        const char* storage;
        int64_t lineStride, sampleStride, bandStride;
        bool sampleFirst = false;
    } cases[] = {
        {PDS4Axis("Band", 3, 1) + PDS4Axis("Line", 4, 2) + PDS4Axis("Sample", 5, 3), "bsq", 5, 1, 20},
        {PDS4Axis("Line", 4, 1) + PDS4Axis("Band", 3, 2) + PDS4Axis("Sample", 5, 3), "bil", 15, 1, 5},
        {PDS4Axis("Line", 4, 1) + PDS4Axis("Sample", 5, 2) + PDS4Axis("Band", 3, 3), "bip", 15, 3, 1},
        // Written out of order, and named in another case: the sequence numbers count.
        {PDS4Axis("sample", 5, 3) + PDS4Axis("BAND", 3, 1) + PDS4Axis("Line", 4, 2), "bsq", 5, 1, 20},
        // Samples slower than lines: the same storages with the two image axes exchanged.
        {PDS4Axis("Sample", 5, 1) + PDS4Axis("Line", 4, 2) + PDS4Axis("Band", 3, 3), "bip", 3, 12, 1, true},
        {PDS4Axis("Sample", 5, 1) + PDS4Axis("Band", 3, 2) + PDS4Axis("Line", 4, 3), "bil", 1, 12, 4, true},
        {PDS4Axis("Band", 3, 1) + PDS4Axis("Sample", 5, 2) + PDS4Axis("Line", 4, 3), "bsq", 1, 4, 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axes);
        const std::string array = "<Array_3D_Image><offset>0</offset><axes>3</axes><Element_Array><data_type>"
                                  "SignedMSB4</data_type></Element_Array>" +
                                  c.axes + "</Array_3D_Image>";
        CPDS4Product product;
        const CPDS4Array& a = OnlyArray(PDS4Product(array), product);
        // The lengths go by the name of the axis, so they are the same for each order, even where
        // samples run slower than lines. Only the strides and the storage change.
        EXPECT_EQ(a.GetLines(), 4);
        EXPECT_EQ(a.GetSamples(), 5);
        EXPECT_EQ(a.GetBands(), 3);
        EXPECT_STREQ(a.GetBandStorage(), c.storage);
        EXPECT_EQ(a.Stride(EPDS4Axis::Line), c.lineStride);
        EXPECT_EQ(a.Stride(EPDS4Axis::Sample), c.sampleStride);
        EXPECT_EQ(a.Stride(EPDS4Axis::Band), c.bandStride);
        // First means slower than the line axis, not slowest of all: with Band, Sample, Line it is
        // still true although the band comes before it.
        EXPECT_EQ(a.IsSampleAxisFirst(), c.sampleFirst);
    }
}

TEST(PDS4Label, EveryDataType) {
    // Type names as a label writes them, with the sample type, width and byte order each has to
    // give. A single byte has no order, and the table fixes false for it.
    struct {
        const char* dataType;
        const char* sampleType;
        int bytes;
        bool msb;
    } cases[] = {
        {"UnsignedByte", "uint8", 1, false},       {"SignedByte", "int8", 1, false},
        {"UnsignedMSB2", "uint16", 2, true},       {"UnsignedMSB4", "uint32", 4, true},
        {"UnsignedMSB8", "uint64", 8, true},       {"SignedMSB2", "int16", 2, true},
        {"SignedMSB4", "int32", 4, true},          {"SignedMSB8", "int64", 8, true},
        {"UnsignedLSB2", "uint16", 2, false},      {"UnsignedLSB4", "uint32", 4, false},
        {"UnsignedLSB8", "uint64", 8, false},      {"SignedLSB2", "int16", 2, false},
        {"SignedLSB4", "int32", 4, false},         {"SignedLSB8", "int64", 8, false},
        {"IEEE754MSBSingle", "float32", 4, true},  {"IEEE754MSBDouble", "float64", 8, true},
        {"IEEE754LSBSingle", "float32", 4, false}, {"IEEE754LSBDouble", "float64", 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataType);
        CPDS4Product product;
        const CPDS4Array& a = OnlyArray(PDS4Product(PDS4Array2D(c.dataType, 2, 2)), product);
        EXPECT_STREQ(a.m_pType->pszSampleType, c.sampleType);
        EXPECT_EQ(a.m_pType->nBytes, c.bytes);
        EXPECT_EQ(a.m_pType->bMSB, c.msb);
    }
}

TEST(PDS4Label, ScalingUnitAndSpecialConstants) {
    // The constants are written in three ways, as a decimal, with 0x and as 16#...#, to show that
    // each is read by the type of the array. For a float type, the digits after 0x or 16# are the
    // bits of the float, not an integer to be converted.
    const std::string array =
        "<Array_2D_Image><offset>16</offset><axes>2</axes><Element_Array><data_type>IEEE754MSBSingle"
        "</data_type><unit>K</unit><scaling_factor>0.5</scaling_factor><value_offset>-10</value_offset>"
        "</Element_Array>" +
        PDS4Axis("Line", 2, 1) + PDS4Axis("Sample", 2, 2) +
        "<Special_Constants><saturated_constant>1e30</saturated_constant><missing_constant>0xFF7FFFFB"
        "</missing_constant><valid_minimum>-100</valid_minimum><valid_maximum>16#447A0000#</valid_maximum>"
        "<invalid_constant>-1.0</invalid_constant></Special_Constants></Array_2D_Image>";
    CPDS4Product product;
    const CPDS4Array& a = OnlyArray(PDS4Product(array), product);
    EXPECT_EQ(a.m_nOffset, 16);
    EXPECT_EQ(a.m_dScalingFactor, 0.5);
    EXPECT_EQ(a.m_dValueOffset, -10.0);
    EXPECT_EQ(a.m_strUnit, "K");
    // The block holds five constants, but only three are special values. The valid minimum and
    // maximum bound the good samples and go to fields of their own; in this list they would mark
    // good samples as missing.
    ASSERT_EQ(a.m_specials.size(), 3u);
    EXPECT_EQ(a.m_specials[0].m_strName, "saturated_constant");
    // 1e30 has no exact float. The constant is rounded to float first and then widened, as a
    // stored sample is; the plain double 1e30 would equal no sample.
    EXPECT_EQ(a.m_specials[0].m_dValue, static_cast<double>(1e30f))
        << "compared as the float it is stored as";
    EXPECT_EQ(a.m_specials[1].m_dValue, -3.4028226550889045e+38);
    EXPECT_EQ(a.m_specials[1].m_nPattern, 0xFF7FFFFBu);
    EXPECT_EQ(a.m_specials[2].m_strName, "invalid_constant");
    // Both are dereferenced below, so either one missing has to end the test.
    ASSERT_TRUE(a.m_validMinimum && a.m_validMaximum);
    EXPECT_EQ(a.m_validMinimum->m_dValue, -100.0);
    // 0x447A0000 is the float 1000: its exponent field gives 2^9 = 512 and its fraction 1.953125.
    EXPECT_EQ(a.m_validMaximum->m_dValue, 1000.0);
}

TEST(PDS4Constants, DecimalAndBitPatterns) {
    // A decimal text gives a value and a text with a base gives bits, so 0xFFFF in a signed 16-bit
    // type is -1. The pattern is the number itself, not its bytes in file order, and is the same
    // for MSB and LSB types. A decimal outside the type, such as 70000 for 16 bits, is still
    // parsed: it keeps its value, with pattern 0 and m_bInType false.
    struct {
        const char* dataType;
        const char* text;
        double value;
        uint64_t pattern;
        bool inType;
    } cases[] = {
        {"SignedLSB2", "-32768", -32768, 0x8000, true},
        {"SignedMSB2", "0xFFFF", -1, 0xFFFF, true},
        {"SignedMSB2", "16#8000#", -32768, 0x8000, true},
        {"UnsignedByte", "0b11111111", 255, 0xFF, true},
        {"UnsignedByte", "2#1010#", 10, 10, true},
        {"UnsignedLSB4", "0o777", 511, 511, true},
        {"UnsignedLSB4", "8#17#", 15, 15, true},
        {"SignedLSB2", " 0.0 ", 0, 0, true},
        {"SignedLSB2", "+12", 12, 12, true},
        {"UnsignedLSB2", "70000", 70000, 0, false},
        {"UnsignedByte", "-1", -1, 0, false},
        {"SignedMSB8", "-9223372036854775808", -9223372036854775808.0, 0x8000000000000000u, true},
        {"SignedMSB8", "0x8000000000000001", -9223372036854775807.0, 0x8000000000000001u, true},
        {"UnsignedMSB8", "18446744073709551615", 18446744073709551615.0, ~uint64_t{0}, true},
        {"IEEE754LSBSingle", "0xFF7FFFFB", -3.4028226550889045e+38, 0xFF7FFFFB, true},
        {"IEEE754LSBSingle", "-3.40282265508890445e+38", -3.4028226550889045e+38, 0xFF7FFFFB, true},
        {"IEEE754MSBDouble", "0xFFEFFFFFFFFFFFFF", -1.7976931348623157e+308, 0xFFEFFFFFFFFFFFFFu, true},
        {"IEEE754MSBDouble", "0.1", 0.1, 0x3FB999999999999Au, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dataType) + " " + c.text);
        CPDS4Constant k;
        std::string error;
        ASSERT_TRUE(ParsePDS4Constant(c.text, *FindPDS4ElementType(c.dataType), k, error)) << error;
        EXPECT_EQ(k.m_dValue, c.value);
        // The pattern is needed beside the double. 0x8000000000000001 and the lowest 64-bit
        // integer round to the same double, and only their patterns tell them apart.
        EXPECT_EQ(k.m_nPattern, c.pattern);
        EXPECT_EQ(k.m_bInType, c.inType);
    }
}

TEST(PDS4Constants, TextsThatAreNoValueOfTheType) {
    // Bits too many for the type are an error, unlike a decimal out of range, which is accepted
    // and marked. 0x1FF needs 9 bits where a byte has 8. 0x1FFFFFFFFFFFFFFFF needs 65, more than a
    // uint64_t holds, so the excess has to be noticed while the digits are read. Trailing letters,
    // digits foreign to the base and a base of 3 make the text no number at all.
    struct {
        const char* dataType;
        const char* text;
        const char* error;
    } cases[] = {
        {"UnsignedByte", "0x1FF", "wider than UnsignedByte"},
        {"SignedMSB2", "0x10000", "wider than SignedMSB2"},
        {"IEEE754LSBSingle", "0x1FF7FFFFB", "wider than IEEE754LSBSingle"},
        {"SignedMSB8", "0x1FFFFFFFFFFFFFFFF", "wider than SignedMSB8"},
        {"SignedLSB2", "abc", "\"abc\" is not a number"},
        {"SignedLSB2", "", "is not a number"},
        {"SignedLSB2", "12abc", "is not a number"},
        {"UnsignedByte", "0xG1", "is not a number"},
        {"UnsignedByte", "3#12#", "is not a number"},
        {"IEEE754LSBDouble", "1.5.2", "is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dataType) + " " + c.text);
        CPDS4Constant k;
        std::string error;
        EXPECT_FALSE(ParsePDS4Constant(c.text, *FindPDS4ElementType(c.dataType), k, error));
        // Only part of the message is compared, as the texts in the table leave out the words
        // around it.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PDS4Label, FurtherArraysAreListedAcrossFileAreas) {
    const std::string xml =
        "<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1'>"
        "<File_Area_Observational><File><file_name>a.img</file_name></File><Header><offset>0</offset></"
        "Header>"
        "<Array_2D><offset>0</offset><axes>2</axes><Element_Array><data_type>UnsignedByte</data_type>"
        "</Element_Array>" +
        PDS4Axis("Time", 2, 1) + PDS4Axis("Frequency", 2, 2) + "</Array_2D>" +
        PDS4Array2D("UnsignedByte", 2, 3, "", "first") +
        "</File_Area_Observational><File_Area_Observational><File><file_name>b.img</file_name></File>" +
        PDS4Array2D("SignedMSB2", 4, 5, "", "second") + "</File_Area_Observational></Product_Observational>";
    CPDS4Product product;
    ASSERT_EQ(Read(xml, product).m_status, EPDS4Read::Ok);
    // The Time and Frequency array is passed over without an error and takes no number, so the
    // array after it is still number 0. The Header before it does no harm either.
    ASSERT_EQ(product.m_arrays.size(), 2u) << "an Array_2D of other axes is no image";
    EXPECT_EQ(product.m_arrays[0].m_strLocalIdentifier, "first");
    // An array takes the file name of its own file area. m_nFileArea counts those areas from 0.
    EXPECT_EQ(product.m_arrays[0].m_strFileName, "a.img");
    EXPECT_EQ(product.m_arrays[0].m_nFileArea, 0);
    EXPECT_EQ(product.m_arrays[1].m_strLocalIdentifier, "second");
    EXPECT_EQ(product.m_arrays[1].m_strFileName, "b.img");
    EXPECT_EQ(product.m_arrays[1].m_nFileArea, 1);
    EXPECT_EQ(product.m_arrays[1].GetLines(), 4);
}

TEST(PDS4Label, RefusedWithTheReason) {
    const std::string good = PDS4Array2D("UnsignedByte", 2, 2);
    // Changes the first place where the text occurs in a good label, so an edit of <elements>
    // meets the Line axis and not the Sample axis. The text must match what PDS4Array2D writes,
    // unit attribute included: if it is not found, std::string::replace throws std::out_of_range
    // and the test ends before any case is tried.
    const auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return PDS4Product(s);
    };
    // Two rows probe the limits of int64_t. 4611686018427387904 is 2^62, and two samples per line
    // make 2^63, one more than fits. The offset 9223372036854775804 does fit, but the 4 bytes of
    // the array after it would end one past the largest value. Both must be caught before the
    // product or the sum is formed, since signed overflow is undefined.
    struct {
        std::string xml;
        EPDS4Read status;
        const char* message;
    } cases[] = {
        {"", EPDS4Read::NotXml, "malformed"},
        {"<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1'>\n<a></b>", EPDS4Read::NotXml,
         "malformed: Start-end tags mismatch (line 2)"},
        {"<svg xmlns='http://www.w3.org/2000/svg'/>", EPDS4Read::NotPDS4,
         "not a PDS4 product: its root element is svg"},
        {"<Product_Observational><File_Area_Observational/></Product_Observational>", EPDS4Read::NotPDS4,
         "not a PDS4 product: its root element lies outside the namespace http://pds.nasa.gov/pds4/pds/v1"},
        {"<Product_Browse xmlns='http://pds.nasa.gov/pds4/pds/v1'/>", EPDS4Read::NotPDS4,
         "describes a Product_Browse, which holds no image array"},
        {PDS4Product(""), EPDS4Read::Unusable, "holds no image array"},
        {PDS4Product(good, "", ""), EPDS4Read::Unusable, "File/file_name is missing"},
        {replace("<offset unit=\"byte\">0</offset>", ""), EPDS4Read::Unusable,
         "Array_2D_Image \"image\": offset is missing"},
        {replace("<offset unit=\"byte\">0</offset>", "<offset>-4</offset>"), EPDS4Read::Unusable,
         "offset -4 is negative"},
        {replace("<offset unit=\"byte\">0</offset>", "<offset>0x10</offset>"), EPDS4Read::Unusable,
         "offset \"0x10\" is not a whole number"},
        {replace("<axes>2</axes>", "<axes>3</axes>"), EPDS4Read::Unusable,
         "axes 3 disagrees with the Array_2D_Image element"},
        {replace("<axes>2</axes>", ""), EPDS4Read::Unusable, "axes is missing"},
        {replace("<data_type>UnsignedByte</data_type>", ""), EPDS4Read::Unusable,
         "Element_Array/data_type is missing"},
        {replace("<data_type>UnsignedByte</data_type>", "<data_type>ComplexLSB8</data_type>"),
         EPDS4Read::Unusable, "data_type \"ComplexLSB8\" is not an image type"},
        {replace("<data_type>UnsignedByte</data_type>", "<data_type>unsignedbyte</data_type>"),
         EPDS4Read::Unusable, "data_type \"unsignedbyte\""},
        {replace("Last Index Fastest", "First Index Fastest"), EPDS4Read::Unusable,
         "axis_index_order \"First Index Fastest\" is not supported"},
        {replace("<axis_name>Sample</axis_name>", "<axis_name>Line</axis_name>"), EPDS4Read::Unusable,
         "axis Line appears twice"},
        {replace("<axis_name>Sample</axis_name>", "<axis_name>Band</axis_name>"), EPDS4Read::Unusable,
         "a Line and a Sample axis are needed"},
        {replace("<axis_name>Sample</axis_name>", "<axis_name>Time</axis_name>"), EPDS4Read::Unusable,
         "axis names must be Line, Sample and Band"},
        {replace("<sequence_number>2</sequence_number>", "<sequence_number>1</sequence_number>"),
         EPDS4Read::Unusable, "sequence_number values must be 1 to 2"},
        {replace("<sequence_number>2</sequence_number>", ""), EPDS4Read::Unusable,
         "axis Sample: sequence_number is missing"},
        {replace("<elements>2</elements>", "<elements>0</elements>"), EPDS4Read::Unusable,
         "axis Line: elements 0 is not a positive count"},
        {replace(PDS4Axis("Sample", 2, 2), ""), EPDS4Read::Unusable, "axes 2 but 1 Axis_Array elements"},
        {replace("<elements>2</elements>", "<elements>4611686018427387904</elements>"), EPDS4Read::Unusable,
         "the array is too large"},
        {replace("<offset unit=\"byte\">0</offset>", "<offset>9223372036854775804</offset>"),
         EPDS4Read::Unusable, "lies beyond any file"},
        {replace("</Element_Array>", "<scaling_factor>x</scaling_factor></Element_Array>"),
         EPDS4Read::Unusable, "scaling_factor \"x\" is not a number"},
        {replace("</Array_2D_Image>",
                 "<Special_Constants><missing_constant>0x100</missing_constant></Special_Constants>"
                 "</Array_2D_Image>"),
         EPDS4Read::Unusable, "Special_Constants/missing_constant: 0x100 is wider than UnsignedByte"},
    };
    // The status tells how far reading came: NotXml when the text does not parse, NotPDS4 when the
    // root element is not a product that holds image arrays, Unusable when the product is one but
    // its arrays cannot be read. Type names must match in case, unlike axis names, and an offset
    // must be decimal although a constant may be written with 0x.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        CPDS4Product product;
        const CPDS4Result r = Read(c.xml, product);
        EXPECT_EQ(r.m_status, c.status);
        EXPECT_NE(r.m_strError.find(c.message), std::string::npos) << r.m_strError;
        // A refusal must leave no half-read array behind that a caller could take for a usable
        // one.
        EXPECT_TRUE(product.m_arrays.empty());
    }
}

TEST(PDS4Label, DeepNestingIsRefusedNotWalkedForEver) {
    std::string deep = "<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1'>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // Each element is closed again, so the text is well formed and the depth alone can be the
    // reason for the refusal.
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    deep += "</Product_Observational>";
    CPDS4Product product;
    const CPDS4Result r = Read(deep, product);
    // Unusable, not NotXml: the parser accepts the text and the limit is applied to the elements
    // it found. A walk that called itself for each level could run out of stack at a depth of
    // 100000.
    EXPECT_EQ(r.m_status, EPDS4Read::Unusable);
    EXPECT_NE(r.m_strError.find("nests more than"), std::string::npos) << r.m_strError;
}

TEST(PDS4Files, FoundBesideTheLabelExactlyThenWithoutCase) {
    namespace fs = std::filesystem;
    // The directory name differs from the one the format tests use, so both can run in one process
    // without removing each other's files.
    const fs::path dir = fs::temp_directory_path() / ("keldan-pds4-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    // IMAGE.IMG and image.img differ only in case. On a file system that tells them apart, a
    // search that overlooked case from the start could return either one.
    for (const char* name : {"IMAGE.IMG", "image.img", "OTHER.DAT", "Product.XML"})
        std::ofstream(dir / name) << "x";
    // The label is not on disk in this spelling, only as Product.XML. The search for a data file
    // takes the directory from the path and does not need the label itself.
    const std::string label = (dir / "product.xml").string();
    EXPECT_EQ(FindPDS4File(label, "image.img"), (dir / "image.img").string());
    EXPECT_EQ(FindPDS4File(label, "IMAGE.IMG"), (dir / "IMAGE.IMG").string());
    // No file has exactly this name, so the search without regard to case finds OTHER.DAT. The
    // path returned has the spelling on disk, not the label's.
    EXPECT_EQ(FindPDS4File(label, "other.dat"), (dir / "OTHER.DAT").string());
    EXPECT_EQ(FindPDS4File(label, "missing.img"), "");
    EXPECT_EQ(FindPDS4File(label, "sub"), "") << "a directory is no data file";
    EXPECT_EQ(FindPDS4File(label, "../x"), "");
    // product.img does not exist. The label is found from the name alone, with the extension
    // exchanged and case overlooked. For OTHER.DAT there is no such label, and the answer is an
    // empty string.
    EXPECT_EQ(FindPDS4LabelFor((dir / "product.img").string()), (dir / "Product.XML").string());
    EXPECT_EQ(FindPDS4LabelFor((dir / "OTHER.DAT").string()), "");
    fs::remove_all(dir);
}

TEST(PDS4Files, LooksLikeXml) {
    EXPECT_TRUE(LooksLikeXml("<?xml version='1.0'?>"));
    // A UTF-8 byte order mark and white space may come before the first bracket, and an XML
    // declaration is not required.
    EXPECT_TRUE(LooksLikeXml("\xEF\xBB\xBF\r\n  <Product_Observational"));
    // UTF-16 with its byte order mark, low byte first. The length is given because the text
    // contains zero bytes: built from the pointer alone, the view would end after three bytes, in
    // the middle of the first character.
    EXPECT_TRUE(LooksLikeXml(std::string_view("\xFF\xFE<\0?\0", 6)));
    EXPECT_FALSE(LooksLikeXml("PDS_VERSION_ID = PDS3"));
    EXPECT_FALSE(LooksLikeXml(""));
}
