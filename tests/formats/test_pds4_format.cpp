// PDS4 products on the modern path: the layouts of the real products and the values read through
// them, exactly as GDAL reads them; the data file opened itself; what is refused, and why.
#include "formats/Formats.h"
#include "formats/PDS4TestSupport.h"
#include "formats/pds4/PDS4Format.h"
#include "raster/Npy.h"
#include "raster/Raster.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A directory of the test's own, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        // The process id keeps test programs running at once apart. Within one process the path is
        // the same for each TempDir, so two must not live at the same time: the second would empty
        // the first one's directory, and whichever ended first would remove it for both.
        path = fs::temp_directory_path() / ("keldan-pds4-format-" + std::to_string(::getpid()));
        // Clears what a run with the same process id may have left behind. A stale label or image
        // there would otherwise be found by the tests that search a directory by name.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    // The stream is a temporary, closed at the end of its statement, so the bytes are on disk
    // before the path is returned and can be read at once. Binary mode keeps the CR LF pairs and
    // zero bytes that the tests pass as they are. A file of the same name is overwritten.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return (path / name).string();
    }
};

// Takes the way an opened file takes: the probe bytes choose the reader, then that reader builds
// the layout. If no reader accepts the file, it throws std::runtime_error, which ErrorOf does not
// catch. So "no reader" ends a test with an exception and is never mistaken for a refusal by the
// PDS4 reader.
RasterLayout LayoutOf(const std::string& path) {
    const CRasterFormat* format = FindRasterFormat(path, ReadProbeBytes(path));
    if (!format)
        throw std::runtime_error("no reader takes " + path);
    EXPECT_STREQ(format->GetName(), "pds4");
    return format->ReadLayout(path, ReadProbeBytes(path));
}

// Gives the text of the CRasterError that reading the layout raised. A file read without complaint
// gives "(accepted)", which contains none of the messages searched for, so a missing refusal fails
// the test.
std::string ErrorOf(const std::string& path) {
    try {
        (void)LayoutOf(path);
    } catch (const CRasterError& e) {
        return e.what();
    }
    return "(accepted)";
}

} // namespace

TEST(PDS4Format, ValuesOfTheRealProductsAreGdals) {
    const nlohmann::json expected = nlohmann::json::parse(ReadFixtureBytes(ModernExpected("index.json")));
    for (const char* name : {"ff01.xml", "flb_hazcam.xml", "float32.xml", "three_bands_bil.xml"}) {
        SCOPED_TRACE(name);
        const nlohmann::json& e = expected.at(name);
        const RasterLayout layout = LayoutOf(PDS4Fixture(name));
        EXPECT_EQ(layout.m_strFormat, "pds4");
        EXPECT_EQ(layout.m_strLabelFile, PDS4Fixture(name));
        EXPECT_EQ(layout.m_strDataFile, PDS4Fixture(fs::path(name).replace_extension(".img").string()));
        const CRaster raster = ReadRaster(layout);
        // The .npy GDAL's values were written to, header included, byte for byte.
        const std::string npy = NpyHeaderFor(raster) +
                                std::string(reinterpret_cast<const char*>(raster.Data()), raster.DataBytes());
        // Compared inside EXPECT_TRUE, so a mismatch reports only false. With EXPECT_EQ a failure
        // would print both strings, about two megabytes each for a 1024 x 1024 int16 product. The
        // .npy is named by the entry's same_values_as, not by the product.
        EXPECT_TRUE(npy ==
                    ReadFixtureBytes(ModernExpected(e.at("same_values_as").get<std::string>() + ".npy")));
        for (int64_t b = 0; b < raster.GetBands(); ++b) {
            EXPECT_EQ(raster.LinesPresent(b), raster.GetLines());
            const auto range = raster.ValidRange(b);
            // The range is dereferenced below, so a band without one has to end the test here.
            ASSERT_TRUE(range);
            const nlohmann::json& stats = e.at("bands").at(static_cast<size_t>(b));
            // GDAL's minimum leaves out its nodata value, as the valid range leaves out the constant.
            EXPECT_EQ(range->m_fLo, stats.at("min").get<double>());
            EXPECT_EQ(range->m_fHi, stats.at("max").get<double>());
        }
        // Exactly one special value is expected, the nodata value of the first band. A constant
        // listed twice would fail as surely as a missing one.
        EXPECT_EQ(layout.m_vecSpecial, std::vector<double>{e.at("bands").at(0).at("nodata").get<double>()});
    }
}

TEST(PDS4Format, LayoutOfALineInterleavedProduct) {
    const RasterLayout l = LayoutOf(PDS4Fixture("three_bands_bil.xml"));
    EXPECT_EQ(l.m_eType, ESampleType::Int16);
    EXPECT_EQ(l.m_eOrder, EByteOrder::Lsb);
    EXPECT_EQ(l.m_eStorage, EBandStorage::Bil);
    EXPECT_EQ(l.m_nBands, 3);
    EXPECT_EQ(l.m_nOffset, 0u);
    EXPECT_EQ(l.LineStart(2, 1), 2u * 10 * 3 + 2u * 10 * 2);
    // What the label does not state stays unset. It is not filled in with a neutral value such as
    // a factor of 1, so a caller can tell the two apart.
    EXPECT_FALSE(l.m_fScalingFactor || l.m_fOffsetValue || l.m_strUnit || l.m_fValidMin || l.m_fValidMax);
    EXPECT_EQ(l.m_info.m_strTarget, "${TARGET}");
    EXPECT_EQ(l.m_info.m_strSpacecraft, "${OBSERVING_SYSTEM_NAME}");
    EXPECT_EQ(l.m_info.m_strProductId, "${LOGICAL_IDENTIFIER}");
    EXPECT_EQ(l.m_info.m_strTitle, "three_bands_bil.xml");
    EXPECT_EQ(l.m_info.m_strMission, "${INVESTIGATION_AREA_NAME}");
    ASSERT_FALSE(l.m_vecLabelItems.empty());
    // Items keep the order of the label, and their paths leave out the root element
    // Product_Observational.
    EXPECT_EQ(l.m_vecLabelItems[2],
              (std::pair<std::string, std::string>{"Identification_Area/title", "three_bands_bil.xml"}));
}

TEST(PDS4Format, DataFileOpenedItselfFindsItsLabel) {
    TempDir dir;
    fs::copy_file(PDS4Fixture("float32.xml"), dir.path / "float32.xml");
    // The copy is named in capitals while the label is not. Opening it therefore needs two
    // searches that overlook case: from the data file to float32.xml, and from the label's
    // file_name back to FLOAT32.IMG.
    fs::copy_file(PDS4Fixture("float32.img"), dir.path / "FLOAT32.IMG");
    const RasterLayout l = LayoutOf((dir.path / "FLOAT32.IMG").string());
    EXPECT_EQ(l.m_strLabelFile, (dir.path / "float32.xml").string());
    EXPECT_EQ(l.m_strDataFile, (dir.path / "FLOAT32.IMG").string())
        << "file_name found without regard to case";
    EXPECT_EQ(l.m_eType, ESampleType::Float32);

    // A label beside that describes another file is not this file's label.
    const std::string other = dir.Write("other.img", std::string(400, '\0'));
    // The name other.xml fits other.img, and the float32.img it describes does exist here, apart
    // from case. Only the file_name speaks against it, so this shows that a label found by name is
    // also checked for the file it describes.
    dir.Write("other.xml", PDS4Product(PDS4Array2D("UnsignedByte", 2, 2), "", "float32.img"));
    EXPECT_EQ(FindRasterFormat(other, ReadProbeBytes(other)), nullptr);
}

TEST(PDS4Format, FurtherArraysByNumber) {
    TempDir dir;
    // Each file is filled with a byte of its own, so a value tells which file it was read from.
    // The label is called b.xml so that b.img finds it by name.
    dir.Write("a.img", std::string(64, '\x01'));
    dir.Write("b.img", std::string(64, '\x02'));
    const std::string label = dir.Write(
        "b.xml", "<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1'><File_Area_Observational>"
                 "<File><file_name>a.img</file_name></File>" +
                     PDS4Array2D("UnsignedByte", 2, 3, "", "first") +
                     "</File_Area_Observational><File_Area_Observational><File><file_name>b.img</file_name>"
                     "</File>" +
                     PDS4Array2D("SignedMSB2", 4, 5, "", "second") +
                     "</File_Area_Observational></Product_Observational>");
    const CPDS4Format format;
    // Arrays are counted from 0 here, across the file areas, so 1 is the SignedMSB2 array in the
    // second area.
    const RasterLayout second = format.ReadArrayLayout(label, "", 1);
    EXPECT_EQ(second.m_strDataFile, (dir.path / "b.img").string());
    EXPECT_EQ(second.m_nLines, 4);
    EXPECT_EQ(second.m_eType, ESampleType::Int16);
    // Both bytes of the sample are 2, giving 0x0202 in either byte order. Reading a.img by mistake
    // would give 0x0101.
    EXPECT_EQ(ReadRaster(second).Value(0, 0), 0x0202);
    EXPECT_EQ(second.m_nArray, 1);
    // The list holds the arrays of the whole product, whichever one was asked for, so the choice
    // can be changed from any layout.
    ASSERT_EQ(second.m_vecArrays.size(), 2u);
    EXPECT_EQ(second.m_vecArrays[0].m_strName, "first");
    EXPECT_EQ(second.m_vecArrays[0].m_strElement, "Array_2D_Image");
    EXPECT_EQ(second.m_vecArrays[0].m_vecShape, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(second.m_vecArrays[1].m_vecShape, (std::vector<int64_t>{4, 5}));
    // The data file of the second array, opened itself (its NAME.xml is the label), shows that array.
    EXPECT_EQ(format.ReadLayout((dir.path / "b.img").string(), "").m_nLines, 4);
    try {
        (void)format.ReadArrayLayout(label, "", 2);
        // Without this line a call that did not throw would leave the try block quietly and the
        // test would pass.
        ADD_FAILURE() << "array 3 accepted";
    } catch (const CRasterError& e) {
        // The message counts from one: index 2 is reported as array 3.
        EXPECT_STREQ(e.what(), "The product holds 2 image arrays, no array 3");
    }
}

// Stored sample by sample (Sample has sequence_number 1): read as stored, the values in the label's
// storage order, the picture turned so that lines run down the screen as the display direction says.
TEST(PDS4Format, SampleFirstArrayIsReadAsStored) {
    TempDir dir;
    std::string bytes;
    for (int s = 0; s < 4; ++s)
        for (int l = 0; l < 3; ++l)
            bytes += char(10 * s + l);
    dir.Write("image.img", bytes);
    const std::string array = "<Array_2D_Image><offset>0</offset><axes>2</axes><Element_Array><data_type>"
                              "UnsignedByte</data_type></Element_Array>" +
                              PDS4Axis("Sample", 4, 1) + PDS4Axis("Line", 3, 2) + "</Array_2D_Image>";
    const std::string label = dir.Write("turned.xml", PDS4Product(array));
    const RasterLayout l = CPDS4Format().ReadLayout(label, ReadProbeBytes(label));
    EXPECT_EQ(l.m_nLines, 4); // the slower axis
    EXPECT_EQ(l.m_nSamples, 3);
    EXPECT_TRUE(l.m_bTransposed);
    EXPECT_FALSE(l.m_bRightToLeft || l.m_bBottomToTop);
    const CRaster raster = ReadRaster(l);
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(raster.Value(0, uint64_t(s * 3 + k)), 10 * s + k);
}

TEST(PDS4Format, RefusedWithTheReason) {
    TempDir dir;
    // The data file exists, so huge.xml cannot be refused for a missing one. Its 100000 x 100000
    // doubles would take 80 GB, and the refusal comes while the layout is read, before any samples
    // are asked for.
    dir.Write("image.img", std::string(16, '\0'));
    struct {
        std::string name, xml;
        const char* message;
    } cases[] = {
        {"svg.xml", "<svg xmlns='http://www.w3.org/2000/svg'/>", "This XML file is not a PDS4 product"},
        {"broken.XML", "<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1'>",
         "The XML is malformed"},
        {"missing.xml", PDS4Product(PDS4Array2D("UnsignedByte", 4, 4), "", "gone.img"),
         "The data file gone.img is missing"},
        {"huge.xml", PDS4Product(PDS4Array2D("IEEE754MSBDouble", 100000, 100000)),
         "more memory than can be had"},
    };
    // Even the SVG goes to the PDS4 reader, since it starts like XML, and so gets a message of its
    // own instead of finding no reader. The second ErrorOf call runs only when the expectation
    // fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(ErrorOf(dir.Write(c.name, c.xml)).find(c.message), std::string::npos)
            << ErrorOf(dir.path / c.name);
    }
    // XML that does not even start like XML is left to the other readers.
    const std::string text = dir.Write("notes.xml", "PDS_VERSION_ID = PDS3\r\n");
    EXPECT_FALSE(CPDS4Format().Accepts(text, ReadProbeBytes(text)));
}

TEST(PDS4Format, ShortDataFileKeepsTheLinesPresent) {
    TempDir dir;
    dir.Write("image.img", std::string(4 * 3 + 2, '\x07')); // three whole lines of four
    const std::string label = dir.Write("short.xml", PDS4Product(PDS4Array2D("UnsignedByte", 5, 4)));
    const CRaster raster = ReadRaster(LayoutOf(label));
    // The label promises five lines, but the file holds 14 bytes: three lines of 4 and half of a
    // fourth. Index 11 is the last sample of the third line. Index 12 is in the file as 7, yet
    // reads as 0, because an incomplete line counts as absent as a whole.
    EXPECT_EQ(raster.LinesPresent(0), 3);
    EXPECT_EQ(raster.Value(0, 11), 7);
    EXPECT_EQ(raster.Value(0, 12), 0);
}

TEST(PDS4Format, DisplayDirectionReachesTheLayout) {
    TempDir dir;
    dir.Write("image.img", std::string(6, '\0'));
    const std::string label =
        dir.Write("flipped.xml", PDS4Product(PDS4Array2D("UnsignedByte", 2, 3),
                                             PDS4Display("Right to Left", "Bottom to Top")));
    const RasterLayout l = LayoutOf(label);
    EXPECT_TRUE(l.m_bRightToLeft);
    EXPECT_TRUE(l.m_bBottomToTop);
    EXPECT_EQ(l.m_info.m_strTitle, "Test image");
    EXPECT_FALSE(LayoutOf(PDS4Fixture("ff01.xml")).m_bBottomToTop);
}

// Archives migrated to PDS4 may keep the PDS3 label beside the new one: the label opened decides.
TEST(PDS4Format, ALabelBesideTheOtherKindOpensAsItself) {
    TempDir dir;
    fs::copy_file(PDS4Fixture("float32.xml"), dir.path / "float32.xml");
    fs::copy_file(PDS4Fixture("float32.img"), dir.path / "float32.img");
    // A PDS3 label for the same 10 x 10 floats, so both readers can open the data and the sample
    // type agrees either way.
    dir.Write("float32.lbl",
              "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = 40\r\n"
              "^IMAGE = (\"float32.img\", 1)\r\nOBJECT = IMAGE\r\nLINES = 10\r\nLINE_SAMPLES = 10\r\n"
              "SAMPLE_TYPE = PC_REAL\r\nSAMPLE_BITS = 32\r\nEND_OBJECT = IMAGE\r\nEND\r\n");
    // A label goes to the reader of its own kind. The image fits both labels, and there the PDS3
    // one is taken.
    for (const auto& [name, format] : {std::pair<const char*, const char*>{"float32.xml", "pds4"},
                                       {"float32.lbl", "pds3"},
                                       {"float32.img", "pds3"}}) {
        const std::string path = (dir.path / name).string();
        const CRasterFormat* reader = FindRasterFormat(path, ReadProbeBytes(path));
        ASSERT_NE(reader, nullptr) << name;
        EXPECT_STREQ(reader->GetName(), format) << name;
        EXPECT_EQ(reader->ReadLayout(path, ReadProbeBytes(path)).m_eType, ESampleType::Float32) << name;
    }
}
