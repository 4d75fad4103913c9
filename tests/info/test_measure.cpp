// The measurements' core on small products made here: the spectrum's x axis from a PDS3 label's band
// bins (inside the image object, in a BAND_BIN group, at the top level; unit on the values or as
// BAND_BIN_UNIT; a count that does not fit the bands is not used) and a PDS4 label's spectral bins, a box
// clipped by the image's edge, special values as gaps, the profile's steps (one point, reversed and steep
// lines, halves away from zero), region statistics over specials and scaling, and the SFDU path's pixels as
// the source. GDAL-readable products are compared with GDAL in tests/cli/measure.sh.
#include "info/Measure.h"

#include "brightness/HeadlessBCDialog.h"
#include "display/PaletteStore.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class GreyApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int) override { return nullptr; }
    CPaletteStore store;
};

class MeasureTest : public ::testing::Test {
protected:
    MeasureTest() {
        frame.bcDialog = &dialog;
        frame.autoBright = true;
        dir = std::filesystem::temp_directory_path() /
              ("keldan_measure_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    ~MeasureTest() override { std::filesystem::remove_all(dir); }

    CKeldanDoc& Open(const std::string& path) {
        doc = CreateDocument(FindTemplateForPath(path).docClass);
        EXPECT_TRUE(doc->OnOpenDocument(path)) << path;
        EXPECT_TRUE(doc->GetDIB()) << path;
        return *doc;
    }

    // An attached PDS3 label of 16-bit MSB integers, bands x lines x samples band-sequential, the
    // value of (b, l, s) (0-based) given by fn; extra text inside the IMAGE object and after it.
    std::string Write(const std::string& name, int bands, int lines, int samples, const std::string& inImage,
                      const std::string& after, int (*fn)(int, int, int)) {
        const int record = 2 * samples;
        std::string label;
        for (int labelRecords = 1;; ++labelRecords) {
            label = "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = " +
                    std::to_string(record) + "\r\nLABEL_RECORDS = " + std::to_string(labelRecords) +
                    "\r\n^IMAGE = " + std::to_string(labelRecords + 1) +
                    "\r\nOBJECT = IMAGE\r\n  LINES = " + std::to_string(lines) +
                    "\r\n  LINE_SAMPLES = " + std::to_string(samples) +
                    "\r\n  BANDS = " + std::to_string(bands) +
                    "\r\n  BAND_STORAGE_TYPE = BAND_SEQUENTIAL\r\n  SAMPLE_TYPE = MSB_INTEGER\r\n"
                    "  SAMPLE_BITS = 16\r\n" +
                    inImage + "END_OBJECT = IMAGE\r\n" + after + "END\r\n";
            if (label.size() <= size_t(labelRecords * record))
                break;
        }
        label.resize(size_t(record) * (label.size() / record + (label.size() % record ? 1 : 0)), ' ');
        std::string data;
        for (int b = 0; b < bands; ++b)
            for (int l = 0; l < lines; ++l)
                for (int s = 0; s < samples; ++s) {
                    const int v = fn(b, l, s);
                    data += char((v >> 8) & 0xFF);
                    data += char(v & 0xFF);
                }
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << label << data;
        return path;
    }

    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    GreyApp app;
    ScopedServices services{&ui, &frame, &app};
    CHeadlessBCDialog dialog;
    std::unique_ptr<CKeldanDoc> doc;
    std::filesystem::path dir;
};

int Ramp(int b, int l, int s) {
    return 1000 * b + 100 * l + s;
}

// Band 1 holds the fixture's MISSING constant at line 0, sample 0.
int WithMissing(int b, int l, int s) {
    return (l == 0 && s == 0 && b == 1) ? 0xFFFF : Ramp(b, l, s); // -1 as a signed 16-bit value
}

struct BandBinCase {
    const char* name;
    const char* inImage;
    const char* after;
    std::vector<double> centres; // empty: no wavelengths
    const char* unit;
};

TEST_F(MeasureTest, SpectrumWavelengthsFromEachPds3LabelForm) {
    const BandBinCase cases[] = {
        {"in_image",
         "  BAND_BIN_CENTER = (0.41, 0.52, 0.63) <MICROMETER>\r\n",
         "",
         {0.41, 0.52, 0.63},
         "MICROMETER"},
        {"group",
         "  GROUP = BAND_BIN\r\n    BAND_BIN_CENTER = (410, 520, 630)\r\n    BAND_BIN_UNIT = NANOMETER\r\n"
         "    BAND_BIN_WIDTH = (10, 10, 20)\r\n  END_GROUP = BAND_BIN\r\n",
         "",
         {410, 520, 630},
         "NANOMETER"},
        {"item_units", "  BAND_BIN_CENTER = (1.0 <UM>, 2.0 <UM>, 2.5 <UM>)\r\n", "", {1.0, 2.0, 2.5}, "UM"},
        {"top_level",
         "",
         "GROUP = BAND_BIN\r\n  BAND_BIN_CENTER = (7, 8, 9)\r\n  BAND_BIN_UNIT = \"nm\"\r\nEND_GROUP = "
         "BAND_BIN\r\n",
         {7, 8, 9},
         "nm"},
        {"wrong_count", "  BAND_BIN_CENTER = (0.41, 0.52) <MICROMETER>\r\n", "", {}, ""},
        {"not_numbers", "  BAND_BIN_CENTER = (A, B, C)\r\n", "", {}, ""},
    };
    for (const BandBinCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(Write(std::string(c.name) + ".img", 3, 4, 5, c.inImage, c.after, Ramp));
        const CMeasureSource src(*doc);
        ASSERT_EQ(src.Bands(), 3);
        const auto s = MeasureSpectrum(src, 2, 3);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->bands.size(), 3u);
        for (size_t b = 0; b < 3; ++b) {
            EXPECT_EQ(s->bands[b].band, int64_t(b + 1));
            EXPECT_EQ(s->bands[b].value, Ramp(int(b), 1, 2));
            if (c.centres.empty()) {
                EXPECT_FALSE(s->bands[b].wavelength);
            } else {
                EXPECT_EQ(s->bands[b].wavelength, c.centres[b]);
                EXPECT_EQ(s->bands[b].unit, c.unit);
            }
        }
    }
    // The widths come along where the label gives one per band.
    Open(Write("widths.img", 3, 4, 5, cases[1].inImage, "", Ramp));
    const CMeasureSource src(*doc);
    ASSERT_TRUE(src.BandInfo(2));
    EXPECT_EQ(src.BandInfo(2)->m_fWidth, 20.0);
}

// PDS4: the spectral dictionary's bins, one per band, give the wavelengths; a count that does not fit
// the bands gives none.
TEST_F(MeasureTest, SpectrumWavelengthsFromPds4SpectralBins) {
    const std::string base = std::string(KELDAN_SOURCE_DIR) + "/samples/modern/pds4/three_bands_bil";
    std::ifstream in(base + ".xml", std::ios::binary);
    const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::copy_file(base + ".img", dir / "three_bands_bil.img");
    auto bins = [](int n) {
        std::string t =
            "<sp:Spectral_Characteristics xmlns:sp=\"http://pds.nasa.gov/pds4/sp/v1\"><sp:Axis_Bin_Set>";
        for (int i = 0; i < n; ++i)
            t += "<sp:Bin><sp:bin_sequence_number>" + std::to_string(i + 1) +
                 "</sp:bin_sequence_number><sp:center_value unit=\"nm\">" + std::to_string(400 + 100 * i) +
                 ".5</sp:center_value><sp:bin_width unit=\"nm\">12</sp:bin_width></sp:Bin>";
        return t + "</sp:Axis_Bin_Set></sp:Spectral_Characteristics>";
    };
    for (int n : {3, 2}) {
        SCOPED_TRACE(n);
        std::string label = xml;
        const size_t at = label.find("</Discipline_Area>");
        ASSERT_NE(at, std::string::npos);
        label.insert(at, bins(n));
        const std::string path = (dir / "three_bands_bil.xml").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << label;
        Open(path);
        const CMeasureSource src(*doc);
        const auto s = MeasureSpectrum(src, 1, 1);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->bands.size(), 3u);
        for (size_t b = 0; b < 3; ++b) {
            if (n == 3) {
                EXPECT_EQ(s->bands[b].wavelength, 400.5 + 100.0 * double(b));
                EXPECT_EQ(s->bands[b].unit, "nm");
                EXPECT_EQ(src.BandInfo(int64_t(b))->m_fWidth, 12.0);
            } else {
                EXPECT_FALSE(s->bands[b].wavelength);
            }
        }
    }
}

TEST_F(MeasureTest, BoxClippedAtTheEdgeAndSpecialsLeftOut) {
    Open(Write("box.img", 2, 6, 7, "  MISSING_CONSTANT = -1\r\n", "", WithMissing));
    const CMeasureSource src(*doc);
    // 4 x 4 from line 1 - 1 and sample 1 - 1: only lines 1-3 and samples 1-3 lie in the image.
    const auto s = MeasureSpectrum(src, 1, 1, 4, 4);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->firstLine, 1);
    EXPECT_EQ(s->lastLine, 3);
    EXPECT_EQ(s->firstSample, 1);
    EXPECT_EQ(s->lastSample, 3);
    ASSERT_EQ(s->bands.size(), 2u);
    EXPECT_EQ(s->bands[0].n, 9);
    EXPECT_EQ(s->bands[0].value, 101.0); // mean of 100 l + s over l, s in 0..2
    EXPECT_NEAR(*s->bands[0].sigma, std::sqrt((10000.0 + 1.0) * 2.0 / 3.0), 1e-12);
    EXPECT_EQ(s->bands[1].n, 8); // the missing value left out
    EXPECT_EQ(s->bands[1].value, (9 * 1101.0 - 1000.0) / 8);
    // The single pixel is a gap with its name.
    const auto one = MeasureSpectrum(src, 1, 1);
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->bands[1].value);
    EXPECT_EQ(one->bands[1].special, "MISSING");
    EXPECT_EQ(one->bands[1].n, 0);
    EXPECT_FALSE(MeasureSpectrum(src, 7, 1));
    EXPECT_FALSE(MeasureSpectrum(src, 1, 0));
    EXPECT_FALSE(MeasureSpectrum(src, 1, 1, 0, 1));

    const auto stats = MeasureStats(src, 1, 1, 1, 6, 7);
    ASSERT_TRUE(stats && stats->stored);
    EXPECT_EQ(stats->valid, 41);
    EXPECT_EQ(stats->specials.at("MISSING"), 1);
    EXPECT_EQ(stats->stored->min, 1001.0);
    EXPECT_EQ(stats->stored->max, 1506.0);
    EXPECT_FALSE(MeasureStats(src, 0, 2, 2, 5, 7));
    EXPECT_FALSE(MeasureStats(src, 2, 1, 1, 1, 1));
    // A region of specials alone has no statistics but its counts.
    const auto none = MeasureStats(src, 1, 1, 1, 1, 1);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->stored);
    EXPECT_EQ(none->valid, 0);
}

TEST_F(MeasureTest, ProfileSteps) {
    Open(Write("profile.img", 1, 9, 9, "", "", Ramp));
    const CMeasureSource src(*doc);
    struct Case {
        int64_t l1, s1, l2, s2;
        std::vector<std::pair<int64_t, int64_t>> points;
    } cases[] = {
        {4, 4, 4, 4, {{4, 4}}},
        {1, 1, 1, 4, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {5, 3, 2, 3, {{5, 3}, {4, 3}, {3, 3}, {2, 3}}},
        // Halves away from zero: 1 + 0.5 = 1.5 -> 2, 1 + 1.5 -> 3.
        {1, 1, 3, 5, {{1, 1}, {2, 2}, {2, 3}, {3, 4}, {3, 5}}},
        {9, 9, 1, 6, {{9, 9}, {8, 9}, {7, 8}, {6, 8}, {5, 8}, {4, 7}, {3, 7}, {2, 6}, {1, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.l1) + "," + std::to_string(c.s1) + " -> " + std::to_string(c.l2) + "," +
                     std::to_string(c.s2));
        const auto points = MeasureProfile(src, 0, c.l1, c.s1, c.l2, c.s2);
        ASSERT_EQ(points.size(), c.points.size());
        const double length = std::hypot(double(c.l2 - c.l1), double(c.s2 - c.s1));
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].line, c.points[i].first) << i;
            EXPECT_EQ(points[i].sample, c.points[i].second) << i;
            EXPECT_EQ(points[i].value, Ramp(0, int(c.points[i].first - 1), int(c.points[i].second - 1)));
            EXPECT_DOUBLE_EQ(points[i].distancePx,
                             points.size() == 1 ? 0.0 : length * double(i) / double(points.size() - 1));
            EXPECT_FALSE(points[i].distanceM);
        }
    }
    EXPECT_TRUE(MeasureProfile(src, 0, 0, 1, 3, 3).empty());
    EXPECT_TRUE(MeasureProfile(src, 0, 1, 1, 10, 3).empty());
    EXPECT_TRUE(MeasureProfile(src, 1, 1, 1, 3, 3).empty());
}

TEST_F(MeasureTest, ScaledStatisticsWithANegativeFactor) {
    Open(Write("scaled.img", 1, 3, 4, "  SCALING_FACTOR = -0.25\r\n  OFFSET = 10\r\n  UNIT = \"W/M**2\"\r\n",
               "", Ramp));
    const CMeasureSource src(*doc);
    const auto r = MeasureStats(src, 0, 1, 1, 3, 4);
    ASSERT_TRUE(r && r->stored && r->scaled);
    EXPECT_EQ(r->unit, "W/M**2");
    EXPECT_EQ(r->scaled->min, 203 * -0.25 + 10);
    EXPECT_EQ(r->scaled->max, 10.0);
    EXPECT_DOUBLE_EQ(r->scaled->mean, r->stored->mean * -0.25 + 10);
    EXPECT_DOUBLE_EQ(r->scaled->std, r->stored->std * 0.25);
    EXPECT_EQ(r->stored->median, 101.5); // twelve values: the middle pair 101 and 102
}

TEST_F(MeasureTest, SfduPixelsAreTheSource) {
    Open(std::string(KELDAN_SOURCE_DIR) + "/samples/C2064910.IMG");
    const CMeasureSource src(*doc);
    EXPECT_EQ(src.Lines(), 800);
    EXPECT_EQ(src.Samples(), 800);
    EXPECT_EQ(src.Bands(), 1);
    // The expected pixels of the independent decoders, top line first.
    std::ifstream in(std::string(KELDAN_SOURCE_DIR) + "/samples/expected/C2064910.pgm", std::ios::binary);
    const std::string pgm{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t at = 0;
    for (int n = 0; n < 3; ++n)
        at = pgm.find('\n', at) + 1;
    for (const auto& [l, s] : std::vector<std::pair<int, int>>{{1, 1}, {400, 400}, {800, 1}, {123, 799}})
        EXPECT_EQ(src.Value(0, l - 1, s - 1), double(uint8_t(pgm[at + size_t(l - 1) * 800 + size_t(s - 1)])));
    const auto r = MeasureStats(src, 0, 1, 1, 800, 800);
    ASSERT_TRUE(r && r->stored);
    long double sum = 0;
    for (size_t i = 0; i < 640000; ++i)
        sum += uint8_t(pgm[at + i]);
    EXPECT_DOUBLE_EQ(r->stored->mean, double(sum / 640000));
}

} // namespace
