// The pixel probe on real samples and crafted map products: stored values against the independent
// readers' pixels, scaled values and special value names from the labels, the grey level against the
// colour table the open made, and coordinates against gdaltransform 3.6 (PDS3 IMAGE_MAP_PROJECTION and
// PDS4 Cartography) or the Magellan framelets' own corner coordinates.
#include "info/PixelProbe.h"

#include "brightness/HeadlessBCDialog.h"
#include "display/PaletteStore.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "platform/Dib.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Supplies real grey palettes from a store of its own, because the tests compare the probe's level
// with the colour that the open put into the bitmap. No palette file is ever offered.
class GreyApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int) override { return nullptr; }
    CPaletteStore store;
};

// The viewer's open with a fresh profile: auto-bright on, the dialog taking the document.
class ProbeTest : public ::testing::Test {
protected:
    // The pointer is set in the body, after all members have been built: the dialog is declared
    // later than the frame that points to it.
    ProbeTest() {
        frame.bcDialog = &dialog;
        frame.autoBright = true;
    }

    // Replaces the current document, so a probe or reference taken from the earlier one must not
    // be used afterwards. The template is chosen from the path, as the tests open labels and
    // images of several kinds. The checks are not fatal because a fatal one can't be used in a
    // function that returns a value.
    CKeldanDoc& Open(const std::string& path) {
        doc = CreateDocument(FindTemplateForPath(path).docClass);
        EXPECT_TRUE(doc->OnOpenDocument(path)) << path;
        EXPECT_TRUE(doc->GetDIB()) << path;
        return *doc;
    }

    // The grey the open's colour table shows for the pixel at 1-based line and sample (no display
    // direction in these files): under the grey palette that is the display level.
    int ShownGrey(int64_t line, int64_t sample) const {
        const BITMAPINFOHEADER* lpbi = doc->GetDIB();
        const uint8_t* row = DIBPixels(lpbi) + static_cast<size_t>(lpbi->biHeight - line) *
                                                   DIBStride(lpbi->biWidth, lpbi->biBitCount);
        // The byte in the row is an index into the colour table, not the grey itself. One channel
        // is enough, since the three are equal in a grey.
        return DIBColors(lpbi)[row[sample - 1]].rgbRed;
    }

    // The order of the members matters. The services point to the UI, the frame and the
    // application, so they are declared after these and go before them. The document comes last
    // and is therefore destroyed first, while the services are still in place.
    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    GreyApp app;
    ScopedServices services{&ui, &frame, &app};
    CHeadlessBCDialog dialog;
    std::unique_ptr<CKeldanDoc> doc;
};

std::string Source(const std::string& rel) {
    return std::string(KELDAN_SOURCE_DIR) + "/" + rel;
}

// Opened as binary, so that no byte of the pixel data is changed as a line end. A file that can't
// be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pixel of a binary PGM (P5, one byte per pixel, top line first) at 1-based line and sample.
int PgmPixel(const std::string& pgm, int width, int line, int sample) {
    // Header "P5\n<w> <h>\n255\n": the pixels follow the third line end.
    size_t at = 0;
    // Each step moves to the character after the next line end. For a header of "P5", "800 800"
    // and "255" the position goes 3, 11, 15, and 15 is the first pixel.
    for (int n = 0; n < 3; ++n)
        at = pgm.find('\n', at) + 1;
    // The cast keeps pixels above 127 positive where char is signed.
    return static_cast<uint8_t>(pgm[at + static_cast<size_t>(line - 1) * width + (sample - 1)]);
}

// A value of a little-endian int16 .npy array of one band.
int NpyInt16(const std::string& npy, int width, int line, int sample) {
    // The fixed part takes 10 bytes: the magic, the version and a 16-bit little-endian length of
    // the header text. With a header text of 118 bytes the samples begin at 128.
    const size_t header = 10 + (static_cast<uint8_t>(npy[8]) | static_cast<uint8_t>(npy[9]) << 8);
    const size_t at = header + 2 * (static_cast<size_t>(line - 1) * width + (sample - 1));
    int16_t v;
    // Copies the two bytes as they lie, which needs no alignment and gives the right value on a
    // little-endian machine.
    std::memcpy(&v, npy.data() + at, 2);
    return v;
}

} // namespace

TEST_F(ProbeTest, CraftedMapProductsMatchGdal) {
    // gdaltransform on each file at the centres of these pixels; value(line, sample) = 100 line + sample,
    // SCALING_FACTOR 0.5, OFFSET -100; the PDS4 labels are gdal_translate's of the PDS3 ones.
    struct Point {
        int line, sample;
        double lat, lon;
    };
    struct Case {
        const char* file;
        const char* unit;
        Point points[4];
    };
    // The last point is the far corner of the 21 x 41 image, where an error in scale would be
    // largest.
    const Point cylindrical[4] = {{1, 1, 0.994074087045705, 178.059188687196},
                                  {8, 4, 0.331358029015235, 178.343209854924},
                                  {5, 11, 0.615379196742579, 179.005925912954},
                                  {21, 41, -0.899400364469924, 360 - 178.153862409772}};
    const Point polar[4] = {{1, 1, 89.7946433349351, 360 - 115.974393962431},
                            {8, 4, 89.8420055692481, 360 - 98.6156481841641},
                            {5, 11, 89.8960743239527, 360 - 120.068582821862},
                            {21, 41, 89.7819422011533, 62.8786965958413}};
    const Point sinusoidal[4] = {{1, 1, -17.452390703926, 141.639852114972},
                                 {8, 4, -17.4573610743612, 141.642001974625},
                                 {5, 11, -17.4552309156033, 141.647247883938},
                                 {21, 41, -17.4665917623124, 141.669389446908}};
    // Both label kinds of a map share one set of points, so the PDS4 reading is held to the same
    // coordinates as the PDS3 one.
    const std::pair<const char*, const Point*> files[] = {
        {"map_cylindrical.img", cylindrical}, {"map_polar.img", polar},
        {"map_sinusoidal.img", sinusoidal},   {"map_cylindrical_pds4.xml", cylindrical},
        {"map_polar_pds4.xml", polar},        {"map_sinusoidal_pds4.xml", sinusoidal},
    };
    for (const auto& [file, points] : files) {
        Open(Source("tests/fixtures/map/") + file);
        const CPixelProbe probe(*doc);
        ASSERT_TRUE(probe.GetProjection()) << file;
        // The PDS4 files are expected to report no unit, whereas the PDS3 ones say KELVIN.
        const bool pds4 = std::strstr(file, "pds4") != nullptr;
        for (int i = 0; i < 4; ++i) {
            const Point& p = points[i];
            const auto r = probe.At(p.line, p.sample);
            ASSERT_TRUE(r) << file;
            EXPECT_EQ(r->raw, 100 * p.line + p.sample) << file;
            ASSERT_TRUE(r->scaled) << file;
            // Exact comparison is fine here, because halves of small integers have no rounding
            // error in a double.
            EXPECT_EQ(*r->scaled, 0.5 * (100 * p.line + p.sample) - 100) << file;
            EXPECT_EQ(r->unit, pds4 ? "" : "KELVIN") << file;
            EXPECT_EQ(r->special, "") << file;
            EXPECT_EQ(r->level, ShownGrey(p.line, p.sample)) << file;
            ASSERT_TRUE(r->geo) << file;
            EXPECT_NEAR(r->geo->latitude, p.lat, 1e-6) << file << " L" << p.line << " S" << p.sample;
            EXPECT_NEAR(r->geo->longitude, p.lon, 1e-6) << file << " L" << p.line << " S" << p.sample;
        }
        // Line 2, sample 3 holds MISSING_CONSTANT (missing_constant); outside: nothing.
        const auto missing = probe.At(2, 3);
        // By the pattern this pixel would be 203. A special value keeps its raw number, gets a
        // name and must not be scaled, as the result would look like a measurement.
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->raw, -32768);
        EXPECT_EQ(missing->special, "MISSING");
        EXPECT_FALSE(missing->scaled);
        // The image has 21 lines and 41 samples and both count from 1, so 22, 42 and 0 are the
        // nearest positions outside.
        EXPECT_FALSE(probe.At(22, 1));
        EXPECT_FALSE(probe.At(1, 42));
        EXPECT_FALSE(probe.At(0, 1));
    }
    // CORE_HIGH_INSTR_SATURATION at line 3, sample 4 of the PDS3 file.
    Open(Source("tests/fixtures/map/map_cylindrical.img"));
    EXPECT_EQ(CPixelProbe(*doc).At(3, 4)->special, "HIGH SATURATION");
}

// The two files hold the same frame, one of them compressed, and both are held to one set of
// expected pixels. A camera frame has neither a projection nor scaling, so these results must stay
// empty instead of being zero.
TEST_F(ProbeTest, SfduVoyagerFrameReadsTheIndependentDecodersPixels) {
    const std::string pgm = ReadAll(Source("samples/expected/C2064910.pgm"));
    for (const char* file : {"samples/C2064910.IMG", "samples/C2064910.IMQ"}) {
        Open(Source(file));
        const CPixelProbe probe(*doc);
        EXPECT_FALSE(probe.GetProjection());
        // The first element names the pair type, which lets the others be written with plain
        // braces. The points include both ends of the frame and one off the diagonal, where
        // swapped line and sample would show.
        for (auto [line, sample] : {std::pair{1, 1}, {400, 400}, {800, 800}, {123, 677}}) {
            const auto r = probe.At(line, sample);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->raw, PgmPixel(pgm, 800, line, sample)) << file << " " << line << "," << sample;
            EXPECT_EQ(r->level, ShownGrey(line, sample));
            EXPECT_FALSE(r->scaled);
            EXPECT_FALSE(r->geo);
        }
        EXPECT_FALSE(probe.At(801, 1));
    }
}

TEST_F(ProbeTest, MagellanFrameletsMatchTheirOwnCornerCoordinates) {
    // The label's MAXIMUM_LATITUDE lies at line 1, MINIMUM_LATITUDE and MINIMUM_LONGITUDE at line
    // 1024 sample 1, MAXIMUM_LONGITUDE at line 1 sample 1024; half a pixel is 1 / (2 x 1408) degree.
    const double halfPixel = 0.5 / 1408.0;
    Open(Source("samples/FF17.IMG")); // SFDU, one line of the framelet
    CPixelProbe sfdu(*doc);
    ASSERT_TRUE(sfdu.GetProjection());
    EXPECT_NEAR(sfdu.At(1, 1024)->geo->latitude, -28.9092, halfPixel);
    EXPECT_NEAR(sfdu.At(1, 1024)->geo->longitude, 322.8903, halfPixel);
    EXPECT_EQ(sfdu.At(1, 1)->raw, PgmPixel(ReadAll(Source("samples/expected/ff17_cropped.pgm")), 1024, 1, 1));

    Open(Source("samples/modern/FF01.LBL")); // PDS3 without the SFDU line
    // A new probe is needed: Open has destroyed the document from which the first one was built.
    CPixelProbe pds3(*doc);
    ASSERT_TRUE(pds3.GetProjection());
    EXPECT_NEAR(pds3.At(1, 1024)->geo->latitude, -17.4548, halfPixel);
    EXPECT_NEAR(pds3.At(1, 1024)->geo->longitude, 142.4009, halfPixel);
    EXPECT_NEAR(pds3.At(1024, 1)->geo->latitude, -18.1813, halfPixel);
    EXPECT_NEAR(pds3.At(1024, 1)->geo->longitude, 141.6269, halfPixel);
}

// The display has only 8 bits, so the raw value must come from the stored samples and not from the
// bitmap. The first and last pixels are included to catch a wrong start or row length.
TEST_F(ProbeTest, SixteenBitValuesAreTheStoredSamples) {
    const std::string npy =
        ReadAll(Source("samples/modern/expected/FLB_431397159EDR_F0141262FHAZ00323M1.IMG.npy"));
    Open(Source("samples/modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG"));
    const CPixelProbe probe(*doc);
    for (auto [line, sample] : {std::pair{1, 1}, {512, 300}, {1024, 1024}}) {
        const auto r = probe.At(line, sample);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->raw, NpyInt16(npy, 1024, line, sample));
        EXPECT_TRUE(r->bRawInteger);
        EXPECT_EQ(r->level, ShownGrey(line, sample));
    }
}

// One result is changed step by step, so each expected text shows what a single group of fields
// adds. A fresh result has no scaled value, no name and no coordinates, and its raw value prints
// as an integer.
TEST(ProbeText, TellsWhatThePaneShows) {
    CProbeResult r;
    r.line = 12;
    r.sample = 34;
    r.raw = 40000;
    r.level = 128;
    EXPECT_EQ(ProbeText(r), "L 12 S 34  raw 40000  level 128");
    r.scaled = 12.25;
    r.unit = "KELVIN";
    // Coordinates are rounded to six decimals: -17.4523907 is shown as -17.452391.
    r.geo = CGeoPoint{-17.4523907, 141.6398521};
    EXPECT_EQ(ProbeText(r),
              "L 12 S 34  raw 40000  scaled 12.25 KELVIN  level 128  lat -17.452391 lon 141.639852 E");
    // The special name takes the place of the scaled value. The unit is still set in the result
    // but is no longer printed, because it belongs to the scaled value.
    r.scaled.reset();
    r.special = "MISSING";
    r.raw = -0.5;
    r.bRawInteger = false;
    // Changes only the letter behind the longitude; the number is expected to be in that direction
    // already.
    r.bPositiveWest = true;
    EXPECT_EQ(ProbeText(r), "L 12 S 34  raw -0.5  MISSING  level 128  lat -17.452391 lon 141.639852 W");
}

// The corner is the outer edge of the first pixel, so its centre lies half a pixel further in: x =
// -210 + 5 = -205 km and y = 110 - 5 = 105 km. That is the pixel of the cylindrical PDS3 case, so
// the same latitude, 0.99407, is expected.
TEST(ProbeProjection, Pds4CartographyHonoursUnitsAndDirection) {
    // Kilometres in the corner, resolution and radius, and a west-positive longitude count.
    const std::string xml = R"(<Product_Observational xmlns:cart="http://pds.nasa.gov/pds4/cart/v1">
      <cart:Cartography><cart:Spatial_Reference_Information><cart:Horizontal_Coordinate_System_Definition>
      <cart:Planar><cart:Map_Projection><cart:map_projection_name>Equirectangular</cart:map_projection_name>
      <cart:Equirectangular><cart:standard_parallel_1 unit="deg">0</cart:standard_parallel_1>
      <cart:longitude_of_central_meridian unit="deg">180</cart:longitude_of_central_meridian></cart:Equirectangular>
      </cart:Map_Projection><cart:Planar_Coordinate_Information><cart:Coordinate_Representation>
      <cart:pixel_resolution_x unit="km/pixel">10</cart:pixel_resolution_x>
      <cart:pixel_resolution_y unit="km/pixel">10</cart:pixel_resolution_y></cart:Coordinate_Representation>
      </cart:Planar_Coordinate_Information><cart:Geo_Transformation>
      <cart:upperleft_corner_x unit="km">-210</cart:upperleft_corner_x>
      <cart:upperleft_corner_y unit="km">110</cart:upperleft_corner_y></cart:Geo_Transformation></cart:Planar>
      <cart:Geodetic_Model><cart:a_axis_radius unit="km">6051.92</cart:a_axis_radius>
      <cart:longitude_direction>Positive West</cart:longitude_direction></cart:Geodetic_Model>
      </cart:Horizontal_Coordinate_System_Definition></cart:Spatial_Reference_Information></cart:Cartography>
      </Product_Observational>)";
    const auto projection = Pds4ProjectionFromText(xml);
    ASSERT_TRUE(projection);
    EXPECT_TRUE(projection->IsPositiveWest());
    const auto p = projection->PointAt(1, 1);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->latitude, 0.994074087045705, 1e-6);
    // The 205 km to the west are 1.94 degrees, added to 180 because the longitude grows westwards
    // here.
    EXPECT_NEAR(p->longitude, 180 + (180 - 178.059188687196), 1e-6);
    // Not a map: no projection.
    EXPECT_FALSE(Pds4ProjectionFromText("<Product_Observational/>"));
    // Text that can't be parsed is answered like a label without a map, with no projection.
    EXPECT_FALSE(Pds4ProjectionFromText("not xml <"));
}

// Three label forms go through the same two calls, so what differs is only how the entries nest.
TEST_F(ProbeTest, LabelEntriesOfEveryKindBuildTheirTree) {
    // SFDU: the entries as read, objects from their Object/End_Object lines.
    Open(Source("samples/FF17.IMG"));
    CLabelNode sfdu = BuildLabelTree(DocumentLabelEntries(*doc));
    const CLabelNode* catalogue = nullptr;
    // The branch test is needed besides the keyword, as a plain row could carry the same name. The
    // pointer refers into the tree and is valid only while that tree lives.
    for (const CLabelNode& n : sfdu.children)
        if (n.bBranch && n.keyword == "IMAGE_MAP_PROJECTION_CATALOG")
            catalogue = &n;
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->children.front().keyword, "^DATA_SET_MAP_PROJECT_CATALOG");

    // PDS3: objects as branches around their own keywords, values with their units.
    Open(Source("samples/modern/FF01.LBL"));
    CLabelNode pds3 = BuildLabelTree(DocumentLabelEntries(*doc));
    EXPECT_EQ(pds3.children.front().keyword, "PDS_VERSION_ID");
    // The search text is in lower case and matches one row; what is left is that row under its own
    // object.
    const CLabelNode filtered = FilterLabelTree(pds3, "x_axis_projection");
    ASSERT_EQ(filtered.children.size(), 1u);
    EXPECT_EQ(filtered.children[0].keyword, "IMAGE_MAP_PROJECTION_CATALOG");
    ASSERT_EQ(filtered.children[0].children.size(), 1u);
    EXPECT_EQ(filtered.children[0].children[0].value, "-24579");
    EXPECT_EQ(FilterLabelTree(pds3, "MAP_SCALE").children[0].children[0].value, "75 <M/PIXEL>");

    // PDS4: the elements by path.
    Open(Source("tests/fixtures/map/map_polar_pds4.xml"));
    CLabelNode pds4 = BuildLabelTree(DocumentLabelEntries(*doc));
    const CLabelNode radius = FilterLabelTree(pds4, "a_axis_radius");
    std::string path;
    // Follows the first child down to the leaf and joins the names. After the filter the first
    // chain leads to a match, so the path must contain both the map section and the radius.
    for (const CLabelNode* n = &radius; !n->children.empty(); n = &n->children[0])
        path += n->children[0].keyword + "/";
    EXPECT_NE(path.find("Cartography/"), std::string::npos) << path;
    EXPECT_NE(path.find("a_axis_radius/"), std::string::npos) << path;
}

// Values from 32768 upwards would turn negative if read as signed, so 40000 and 65535 check the
// sign handling. 256 and 255 check the byte order: swapped, they would read as 1 and 65280.
TEST_F(ProbeTest, SfduSixteenBitSamplesAreUnsigned) {
    // An attached SFDU label of 29 records of 8 bytes, then two lines of four MSB 16-bit samples.
    std::string label = "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\r\n"
                        "RECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = 8\r\n^IMAGE = 30\r\n"
                        "OBJECT = IMAGE\r\n LINES = 2\r\n LINE_SAMPLES = 4\r\n SAMPLE_BITS = 16\r\n"
                        " SAMPLE_TYPE = MSB_INTEGER\r\nEND_OBJECT\r\nEND\r\n";
    ASSERT_LE(label.size(), 29u * 8);
    // The image pointer counts records from 1, so record 30 begins at byte 29 x 8 = 232 and the
    // label has to fill exactly that much. The length is checked first because a longer label
    // would be cut here without notice.
    label.resize(29 * 8, ' ');
    const uint16_t values[8] = {0, 1, 40000, 65535, 32768, 256, 255, 12345};
    std::string data;
    for (uint16_t v : values)
        data += static_cast<char>(v >> 8), data += static_cast<char>(v & 0xFF);
    TempDir dir;
    const std::string path = dir.Path() + "/wide.img";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is opened.
    std::ofstream(path, std::ios::binary) << label << data;
    Open(path);
    const CPixelProbe probe(*doc);
    for (int i = 0; i < 8; ++i) {
        const auto r = probe.At(i / 4 + 1, i % 4 + 1);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->raw, values[i]) << i;
        EXPECT_EQ(r->level, ShownGrey(i / 4 + 1, i % 4 + 1)) << i;
    }
    // Compares the beginning only, because the level that follows depends on the brightness
    // setting.
    EXPECT_EQ(ProbeText(*probe.At(1, 4)).rfind("L 1 S 4  raw 65535  level ", 0), 0u);
}

// The probe works in stored coordinates whatever the screen shows, and StoredAt is the bridge from
// a shown pixel to them. Both are tested, as a mistake in one could otherwise be hidden by the
// same mistake in the other.
TEST_F(ProbeTest, DisplayDirectionsMapShownPixelsToStoredOnes) {
    // 3 lines of 4 bytes, value = 4 (line - 1) + sample, shown in each of the PDS4 display directions.
    TempDir dir;
    std::ofstream(dir / "image.img", std::ios::binary)
        << std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c");
    struct Direction {
        const char *hAxis, *hDir, *vAxis, *vDir;
    };
    const Direction directions[] = {{"Sample", "Left to Right", "Line", "Top to Bottom"},
                                    {"Sample", "Right to Left", "Line", "Bottom to Top"},
                                    {"Line", "Left to Right", "Sample", "Top to Bottom"},
                                    {"Line", "Right to Left", "Sample", "Bottom to Top"}};
    int n = 0;
    for (const Direction& d : directions) {
        // Each direction gets its own label file, while all of them name the one image file beside
        // them.
        const std::string name = dir / ("turn" + std::to_string(n++) + ".xml");
        std::ofstream(name)
            << "<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1' "
               "xmlns:disp='http://pds.nasa.gov/pds4/disp/v1'><Observation_Area><Discipline_Area>"
               "<disp:Display_Settings><disp:Display_Direction><disp:horizontal_display_axis>"
            << d.hAxis << "</disp:horizontal_display_axis><disp:horizontal_display_direction>" << d.hDir
            << "</disp:horizontal_display_direction><disp:vertical_display_axis>" << d.vAxis
            << "</disp:vertical_display_axis><disp:vertical_display_direction>" << d.vDir
            << "</disp:vertical_display_direction></disp:Display_Direction></disp:Display_Settings>"
               "</Discipline_Area></Observation_Area><File_Area_Observational><File><file_name>"
               "image.img</file_name></File><Array_2D_Image><offset>0</offset><axes>2</axes>"
               "<Element_Array><data_type>UnsignedByte</data_type></Element_Array><Axis_Array>"
               "<axis_name>Line</axis_name><elements>3</elements><sequence_number>1</sequence_number>"
               "</Axis_Array><Axis_Array><axis_name>Sample</axis_name><elements>4</elements>"
               "<sequence_number>2</sequence_number></Axis_Array></Array_2D_Image>"
               "</File_Area_Observational></Product_Observational>";
        Open(name);
        SCOPED_TRACE(name);
        // Lines across the screen: 3 columns of 4.
        EXPECT_EQ(doc->GetImageSize().cx, std::strcmp(d.hAxis, "Line") == 0 ? 3 : 4);
        const CPixelProbe probe(*doc);
        // The same 12 values are expected in every direction, since line and sample here are those
        // of the file.
        for (int line = 1; line <= 3; ++line)
            for (int sample = 1; sample <= 4; ++sample)
                EXPECT_EQ(probe.At(line, sample)->raw, 4 * (line - 1) + sample);
        // The limits are those of the stored array, 3 lines of 4, even when the picture on the
        // screen is 3 columns wide.
        EXPECT_FALSE(probe.At(4, 1));
        EXPECT_FALSE(probe.At(1, 5));
        // Every shown pixel leads to the stored one it shows.
        const BITMAPINFOHEADER* lpbi = doc->GetDIB();
        for (int row = 0; row < lpbi->biHeight; ++row)
            for (int column = 0; column < lpbi->biWidth; ++column) {
                // Row and column count from 0 at the top left of the screen; the pair that comes
                // back is line and sample, counted from 1, and can go straight into At.
                const auto stored = probe.StoredAt(row, column);
                ASSERT_TRUE(stored);
                // The row is counted from the top but stored from the bottom, hence the height
                // minus 1 minus the row. The index byte can be compared with the raw value
                // directly because the samples here are 8 bits wide and expected unchanged in the
                // bitmap.
                const uint8_t shown = DIBPixels(
                    lpbi)[size_t(lpbi->biHeight - 1 - row) * DIBStride(lpbi->biWidth, 8) + size_t(column)];
                EXPECT_EQ(probe.At(stored->first, stored->second)->raw, shown) << row << "," << column;
            }
        // One row below the last, where there is no stored pixel to lead to.
        EXPECT_FALSE(probe.StoredAt(lpbi->biHeight, 0));
    }
}
