// The document holding a window of a modern-path image (a region, a reduction, or an image read on
// demand because it is larger than the cache): the picture and 16-bit samples of the window are those of
// the whole image at the places the rule names; the histogram and range stay the whole band's; an image
// larger than the cache opens through the lazy source to the same picture; a window outside the image
// is refused and said so; a cancelled open tells nothing and holds nothing; the image information.
#include "DocTestSupport.h"
#include "document/RasterLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

std::string Modern(const std::string& name) {
    return SamplePath("modern/" + name);
}

struct Window {
    RasterRect rect;
    int64_t step;
};

// Sets KELDAN_CACHE_MB for one scope.
struct CacheMB {
    explicit CacheMB(const char* mb) { ::setenv("KELDAN_CACHE_MB", mb, 1); }
    ~CacheMB() { ::unsetenv("KELDAN_CACHE_MB"); }
};

class WindowedOpen : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowedOpen, PictureAndSamplesAreTheWholeImagesAtTheRulesPlaces) {
    DocEnv env;
    auto whole = OpenAs<CPDSImgDoc>(Modern(GetParam()));
    ASSERT_NE(whole->GetDIB(), nullptr);
    const int64_t L = whole->GetImageSize().cy, S = whole->GetImageSize().cx;
    const bool b16 = whole->GetSamples16() != nullptr;
    const Window windows[] = {{{0, 0, L, S}, 1},         {{2, 3, L / 2, S / 2}, 1},
                              {{0, 0, L, S}, 2},         {{1, 1, L - 1, S - 2}, 3},
                              {{L / 3, S / 4, 5, 7}, 4}, {{L - 1, S - 1, 1, 1}, 1}};
    for (const char* cache : {"", "1"}) {
        // A cache of 1 MB is below the larger samples: they are then read on demand.
        CacheMB mb(*cache ? cache : "512");
        for (const Window& w : windows) {
            SCOPED_TRACE(std::string("cache ") + cache + " window " + std::to_string(w.rect.m_nLine) + "," +
                         std::to_string(w.rect.m_nSample) + " " + std::to_string(w.rect.m_nLines) + "x" +
                         std::to_string(w.rect.m_nSamples) + " step " + std::to_string(w.step));
            auto doc = std::make_unique<CPDSImgDoc>();
            doc->SetOpenWindow(w.rect, w.step);
            ASSERT_TRUE(doc->OnOpenDocument(Modern(GetParam())));
            EXPECT_TRUE(doc->IsWindowed());
            const int64_t rows = ReducedCount(w.rect.m_nLines, w.step),
                          cols = ReducedCount(w.rect.m_nSamples, w.step);
            ASSERT_EQ(doc->GetImageSize().cy, rows);
            ASSERT_EQ(doc->GetImageSize().cx, cols);
            EXPECT_EQ(std::memcmp(doc->GetHistogram(), whole->GetHistogram(), 256 * 4), 0);
            EXPECT_EQ(doc->GetImageInfo().m_nLines, L);
            EXPECT_EQ(doc->GetImageInfo().m_nSamples, S);
            for (int64_t i = 0; i < rows; ++i) {
                const int64_t y = ReducedIndex(w.rect.m_nLine, w.rect.m_nLines, i, w.step);
                const uint8_t* row = DocLine(*doc, int(i));
                const uint8_t* from = DocLine(*whole, int(y));
                for (int64_t j = 0; j < cols; ++j) {
                    const int64_t x = ReducedIndex(w.rect.m_nSample, w.rect.m_nSamples, j, w.step);
                    ASSERT_EQ(row[j], from[x]) << i << "," << j;
                    if (b16) {
                        const uint8_t* s = doc->GetSamples16() + 2 * ((rows - 1 - i) * cols + j);
                        const uint8_t* t = whole->GetSamples16() + 2 * ((L - 1 - y) * S + x);
                        ASSERT_EQ(s[0] | s[1] << 8, t[0] | t[1] << 8) << i << "," << j;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, WindowedOpen,
                         ::testing::Values("FF01.IMG", "FLB_431397159EDR_F0141262FHAZ00323M1.IMG",
                                           "pds3_1band.IMG", "pds3_1band_float.IMG", "pds3_3bands.IMG"));

TEST(WindowedOpen, AnImageLargerThanTheCacheOpensThroughTheLazySourceToTheSamePicture) {
    DocEnv env;
    const std::string path = Modern("FLB_431397159EDR_F0141262FHAZ00323M1.IMG"); // 2 MB of values
    auto whole = OpenAs<CPDSImgDoc>(path);
    CacheMB mb("1");
    auto lazy = OpenAs<CPDSImgDoc>(path);
    ASSERT_NE(lazy->GetDIB(), nullptr);
    EXPECT_TRUE(lazy->IsWindowed());
    EXPECT_EQ(dynamic_cast<const CMemoryRasterSource*>(lazy->GetSource()), nullptr);
    EXPECT_EQ(lazy->GetHDIB()->Size(), whole->GetHDIB()->Size());
    EXPECT_EQ(std::memcmp(lazy->GetHDIB()->Data(), whole->GetHDIB()->Data(), whole->GetHDIB()->Size()), 0);
    EXPECT_EQ(std::memcmp(lazy->GetHistogram(), whole->GetHistogram(), 256 * 4), 0);
    EXPECT_EQ(lazy->GetImageInfo().m_strHistogramSource, "computed");
}

TEST(WindowedOpen, AWindowOutsideTheImageIsRefusedNamingTheImagesSize) {
    DocEnv env;
    auto doc = std::make_unique<CPDSImgDoc>();
    doc->SetOpenWindow(RasterRect{1000, 0, 100, 10}, 1);
    EXPECT_FALSE(doc->OnOpenDocument(Modern("FF01.IMG")));
    EXPECT_TRUE(doc->IsWindowRefused());
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_NE(env.ui.messages[0].text.find("(1024 lines of 1024 samples)"), std::string::npos)
        << env.ui.messages[0].text;
    EXPECT_EQ(doc->GetDIB(), nullptr);
}

TEST(WindowedOpen, SampledStatisticsAreMarkedAndACancelledOpenTellsNothing) {
    DocEnv env;
    const std::string path = Modern("FLB_431397159EDR_F0141262FHAZ00323M1.IMG");
    {
        auto doc = std::make_unique<CPDSImgDoc>();
        doc->SetOpenStatistics(CKeldanDoc::EOpenStatistics::Sampled);
        ASSERT_TRUE(doc->OnOpenDocument(path));
        // 1024 lines: every line is the sample (ceil(1024 / 2048) = 1), so it is exact all the same.
        EXPECT_EQ(doc->GetImageInfo().m_strHistogramSource, "computed");
    }
    CacheMB mb("1");
    auto doc = std::make_unique<CPDSImgDoc>();
    int calls = 0;
    doc->SetProgress([&](uint64_t done, uint64_t total) {
        ++calls;
        return done < total / 2;
    });
    EXPECT_FALSE(doc->OnOpenDocument(path));
    EXPECT_TRUE(doc->IsCancelled());
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(env.ui.messages.empty());
    EXPECT_EQ(doc->GetDIB(), nullptr);
    EXPECT_EQ(doc->GetSource(), nullptr);
}

TEST(ImageInformation, FilledForTheModernPathAndTheSfduPath) {
    DocEnv env;
    auto modern = OpenAs<CPDSImgDoc>(Modern("pds3_3bands.IMG"));
    const ImageInfo& m = modern->GetImageInfo();
    EXPECT_EQ(m.m_strFormat, "pds3");
    EXPECT_EQ(m.m_nLines, 10);
    EXPECT_EQ(m.m_nSamples, 10);
    EXPECT_EQ(m.m_nBands, 3);
    EXPECT_EQ(m.m_eType, ESampleType::Int16);
    EXPECT_EQ(m.m_nShownBits, 16);
    EXPECT_TRUE(m.m_range.has_value());
    ASSERT_TRUE(modern->SelectBand(2));
    EXPECT_EQ(modern->GetImageInfo().m_nBand, 2);
    auto sfdu = OpenAs<CPDSImgDoc>(SamplePath("FF17.IMG"));
    ASSERT_NE(sfdu->GetDIB(), nullptr);
    const ImageInfo& s = sfdu->GetImageInfo();
    EXPECT_EQ(s.m_strFormat, "pds3-sfdu");
    EXPECT_EQ(s.m_nLines, sfdu->GetImageSize().cy);
    EXPECT_EQ(s.m_nSamples, sfdu->GetImageSize().cx);
    EXPECT_FALSE(s.m_vecLabelItems.empty());
    EXPECT_EQ(sfdu->GetSource(), nullptr);
}

} // namespace
