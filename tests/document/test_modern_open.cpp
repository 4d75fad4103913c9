// The modern path in the document: every real sample opens whatever template its extension picks,
// 8-bit unsigned data shows as it is, other types normalised over the valid range with special
// values black and in no histogram bin, the Band command, and the SFDU files left to their reader.
#include "DocTestSupport.h"
#include "document/RasterLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

namespace {

std::string Modern(const std::string& name) {
    return SamplePath("modern/" + name);
}

// Summed in 64 bits because the start value is uint64_t(0); a plain 0 would make std::accumulate
// add in int. The document must hold an image, since the histogram pointer is used without a null
// check.
uint64_t HistogramTotal(const CKeldanDoc& doc) {
    return std::accumulate(doc.GetHistogram(), doc.GetHistogram() + 256, uint64_t(0));
}

// The parameter is a sample's path below modern/, so a new sample needs only one more entry in the
// list of values.
class ModernOpen : public ::testing::TestWithParam<const char*> {};

TEST_P(ModernOpen, OpensWithEveryDocumentClass) {
    // The same file goes through all three document classes, because the class is picked by the
    // extension and must not decide whether a modern file opens. The environment is made anew on
    // each pass, so the messages and dialog calls checked belong to this open alone.
    for (DocClass c : {DocClass::Cmprs, DocClass::Browse, DocClass::Img}) {
        DocEnv env;
        auto doc = CreateDocument(c);
        ASSERT_TRUE(doc->OnOpenDocument(Modern(GetParam()))) << GetParam();
        EXPECT_TRUE(env.ui.messages.empty());
        ASSERT_NE(doc->GetRaster(), nullptr);
        EXPECT_EQ(doc->GetDIB()->biBitCount, 8);
        EXPECT_EQ(env.frame.LastStatus(), "Ready");
        // The list must not be empty before back() is used; the last call counts because earlier
        // ones may come from clearing the document.
        ASSERT_FALSE(env.dialog.calls.empty());
        EXPECT_EQ(env.dialog.calls.back().pDoc, doc.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, ModernOpen,
                         ::testing::Values("FF01.LBL", "FF01.IMG", "FLB_431397159EDR_F0141262FHAZ00323M1.IMG",
                                           "pds3_1band.IMG", "pds3_1band_float.IMG", "pds3_3bands.IMG",
                                           "vicar/ff01.vic", "vicar/flb_hazcam.vic"));

TEST(ModernDisplay, EightBitDataIsShownAsItIsAndKeepsTheProductCode) {
    DocEnv env;
    auto doc = OpenAs<CPDSImgDoc>(Modern("FF01.IMG"));
    ASSERT_NE(doc->GetRaster(), nullptr);
    EXPECT_EQ(doc->GetSamples16(), nullptr);
    EXPECT_EQ(doc->GetLabel()->GetSampleBits(), 8);
    EXPECT_EQ(doc->GetLabel()->GetProduct(), PRODUCT_MGN_MIDR) << "a modern Magellan MIDR is still a MIDR";
    const uint8_t* values = doc->GetRaster()->BandData(0);
    // First, middle and last line of a 1024 x 1024 band. The raster keeps its lines from the top
    // down without padding, so line k starts at k * 1024, and a flipped or shifted display would
    // show at one of the ends.
    for (int k : {0, 500, 1023})
        EXPECT_EQ(std::memcmp(DocLine(*doc, k), values + k * 1024, 1024), 0) << k;
}

TEST(ModernDisplay, SixteenBitDataIsNormalisedWithSpecialValuesInNoBin) {
    DocEnv env;
    auto doc = OpenAs<CPDSImgDoc>(Modern("FLB_431397159EDR_F0141262FHAZ00323M1.IMG"));
    const CRaster* raster = doc->GetRaster();
    ASSERT_NE(raster, nullptr);
    ASSERT_NE(doc->GetSamples16(), nullptr);
    EXPECT_EQ(doc->GetLabel()->GetSampleBits(), 16);
    // The range is taken over the valid values only; a special value counted in it would move
    // these limits and so every displayed sample.
    const auto range = doc->GetRasterLabel()->GetRange();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->m_fLo, 31.0);
    EXPECT_EQ(range->m_fHi, 2588.0);
    uint64_t valid = 0;
    for (uint64_t i = 0; i < raster->BandValues(); ++i) {
        const double v = raster->DisplayValue(0, i);
        if (raster->IsSpecial(v))
            continue;
        ++valid;
        // Spot checks of the formula and of the high byte shown.
        if (i % 9973 == 0) {
            // The range 31 ... 2588 is spread over 0 ... 65535 and rounded to nearest: 31 gives 0,
            // 32 gives 25.63 and so 26, and 2588 gives 65535.
            const int s = int(std::trunc((v - 31.0) * 65535.0 / (2588.0 - 31.0) + 0.5));
            const int line = int(i / 1024), x = int(i % 1024);
            const uint8_t* sample = doc->GetSamples16() + size_t(1023 - line) * 2048 + 2 * x;
            EXPECT_EQ(sample[0] | sample[1] << 8, s) << i;
            EXPECT_EQ(DocLine(*doc, line)[x], s >> 8) << i;
        }
    }
    // Special values were skipped in the count above, so equal totals mean that each valid value
    // is in a bin and no special one is.
    EXPECT_EQ(HistogramTotal(*doc), valid);
}

TEST(ModernDisplay, TheBandCommandShowsTheChosenBand) {
    DocEnv env;
    env.frame.bcDialog = nullptr; // no transfer table: the display shows the high bytes
    auto doc = OpenAs<CPDSImgDoc>(Modern("pds3_3bands.IMG"));
    ASSERT_TRUE(doc->CanChooseBand());
    const uint8_t band1 = DocLine(*doc, 0)[0];
    // The dialog's answer counts bands from 1 while GetBand counts from 0: choice 2 ends as band 1
    // below, and 0 means cancelled.
    env.ui.bandChoices.push_back(2);
    doc->OnChooseBand();
    ASSERT_EQ(env.ui.bandDialogs.size(), 1u);
    EXPECT_EQ(env.ui.bandDialogs[0], (std::pair<int, int>{3, 1}));
    EXPECT_EQ(doc->GetBand(), 1);
    // Band 2 holds 0 ... 99: its normalised samples' high bytes are shown.
    const CRaster& raster = *doc->GetRaster();
    const auto range = raster.ValidRange(1);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->m_fLo, 0.0);
    EXPECT_EQ(range->m_fHi, 99.0);
    const std::vector<uint16_t> want = NormalizeBand(raster, 1, range);
    for (int k = 0; k < 10; ++k)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(DocLine(*doc, k)[x], want[size_t(k * 10 + x)] >> 8) << k << "," << x;
    // Shows that the picture really changed; the comparisons above would prove less if both bands
    // began with the same byte.
    EXPECT_NE(DocLine(*doc, 0)[0], band1);
    env.ui.bandChoices.push_back(0); // cancelled: nothing changes
    doc->OnChooseBand();
    EXPECT_EQ(doc->GetBand(), 1);
    // SelectBand takes an index from 0, so with three bands 3 is the first one out of range.
    EXPECT_FALSE(doc->SelectBand(3));
    auto single = OpenAs<CPDSImgDoc>(Modern("FF01.LBL"));
    EXPECT_FALSE(single->CanChooseBand());
}

// An SFDU file must still give an image, but by the older path: there is no raster, and the label
// is not the raster kind.
TEST(ModernOpenFaults, SfduFilesStayWithTheirReader) {
    DocEnv env;
    auto doc = OpenAs<CPDSImgDoc>(SamplePath("FF17.IMG"));
    ASSERT_NE(doc->GetDIB(), nullptr);
    EXPECT_EQ(doc->GetRaster(), nullptr);
    EXPECT_EQ(dynamic_cast<const CRasterLabel*>(doc->GetLabel()), nullptr);
}

TEST(ModernOpenFaults, AModernFileThatCannotBeShownSaysWhyAndLeavesNothing) {
    DocEnv env;
    TempDir dir;
    const std::string path = dir.Path() + "/BAD.IMG";
    // The label is complete except for LINES, so the open gets as far as recognising the file and
    // then fails on that one missing value, which the message must name.
    WriteWholeFile(path,
                   TextLabel({"PDS_VERSION_ID = PDS3", "^IMAGE = 1", "OBJECT = IMAGE", "LINE_SAMPLES = 3",
                              "SAMPLE_TYPE = MSB_INTEGER", "SAMPLE_BITS = 8", "END_OBJECT = IMAGE", "END"}));
    auto doc = OpenAs<CPDSImgDoc>(path);
    EXPECT_EQ(doc->GetDIB(), nullptr);
    EXPECT_EQ(doc->GetRaster(), nullptr);
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, "Can't open " + path + " \nLINES is missing");
}

} // namespace
