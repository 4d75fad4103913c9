// The real sample files decode to exactly the pixels an independent decoder produced.
#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

struct SampleCase {
    const char* file;
    DocClass docClass;
    const char* expected;
};

class SampleDecode : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleDecode, MatchesExpectedPixels) {
    const SampleCase& c = GetParam();
    DocEnv env;
    auto doc = CreateDocument(c.docClass);
    ASSERT_TRUE(doc->OnOpenDocument(SamplePath(c.file))) << c.file;
    EXPECT_TRUE(env.ui.messages.empty());

    const Pgm pgm = ReadPgm(SamplePath(std::string("expected/") + c.expected));
    ASSERT_GT(pgm.width, 0);
    const BITMAPINFOHEADER* lpbi = doc->GetDIB();
    ASSERT_NE(lpbi, nullptr);
    ASSERT_EQ(lpbi->biWidth, pgm.width);
    ASSERT_EQ(lpbi->biHeight, pgm.height);
    ASSERT_EQ(lpbi->biBitCount, 8);
    EXPECT_EQ(doc->GetImageSize(), (CSize{pgm.width, pgm.height}));

    int badLines = 0;
    for (int k = 0; k < pgm.height; ++k) {
        const uint8_t* want = pgm.pixels.data() + static_cast<size_t>(k) * static_cast<size_t>(pgm.width);
        if (std::memcmp(DocLine(*doc, k), want, static_cast<size_t>(pgm.width)) != 0 && badLines++ < 5)
            ADD_FAILURE() << c.file << ": line " << k << " differs";
    }
    EXPECT_EQ(badLines, 0) << c.file;
    EXPECT_EQ(doc->GetPathName(), SamplePath(c.file));
    EXPECT_EQ(env.frame.LastStatus(), "Ready");
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleDecode,
                         ::testing::Values(SampleCase{"C2064910.IMQ", DocClass::Cmprs, "C2064910.pgm"},
                                           // Its second line's record is longer than the line.
                                           SampleCase{"F427A03.IMQ", DocClass::Cmprs, "F427A03.pgm"},
                                           SampleCase{"C2064910.IMG", DocClass::Img, "C2064910.pgm"},
                                           SampleCase{"FF17.IMG", DocClass::Img, "ff17_cropped.pgm"}),
                         [](const ::testing::TestParamInfo<SampleCase>& info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// The image histogram is the file's own: 1024 bytes from record 4, running into record 5.
TEST(SampleHistogram, UncompressedHistogramSpansTwoRecords) {
    DocEnv env;
    CPDSImgDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(SamplePath("C2064910.IMG")));
    const std::string bytes = ReadWholeFile(SamplePath("C2064910.IMG"));
    ASSERT_EQ(std::memcmp(doc.GetHistogram(), bytes.data() + 3 * 836, 1024), 0);
    EXPECT_NE(std::memcmp(doc.GetHistogram(), bytes.data() + 3 * 836 + 1, 1024), 0);
}

TEST(SampleHistogram, CompressedAndUncompressedFramesCarryTheSameHistogram) {
    DocEnv env;
    CPDSImgDoc img;
    CPDSCmprsDoc imq;
    ASSERT_TRUE(img.OnOpenDocument(SamplePath("C2064910.IMG")));
    ASSERT_TRUE(imq.OnOpenDocument(SamplePath("C2064910.IMQ")));
    EXPECT_EQ(std::memcmp(img.GetHistogram(), imq.GetHistogram(), 1024), 0);
}

// FF17 has no image histogram: it is counted from the 1024 pixels.
TEST(SampleHistogram, CountedWhenTheFileHasNone) {
    DocEnv env;
    CPDSImgDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(SamplePath("FF17.IMG")));
    const std::string bytes = ReadWholeFile(SamplePath("FF17.IMG"));
    uint32_t want[256] = {};
    for (int i = 0; i < 1024; ++i)
        ++want[static_cast<uint8_t>(bytes[static_cast<size_t>(i)])];
    EXPECT_EQ(std::memcmp(doc.GetHistogram(), want, sizeof want), 0);
}

// Its rewritten label ends with "End", which does not end a label: reading runs off the label file.
TEST(SampleFailure, CroppedFramelet) {
    DocEnv env;
    CPDSImgDoc doc;
    const std::string path = SamplePath("ff17_cropped.img");
    EXPECT_FALSE(doc.OnOpenDocument(path));
    ASSERT_EQ(env.ui.messages.size(), 2u);
    EXPECT_EQ(env.ui.messages[0].text, "Unexpected End Of File");
    EXPECT_EQ(env.ui.messages[1].text, "An unexpected error occurred while reading " + path + ".");
    EXPECT_EQ(env.ui.messages[1].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(env.frame.LastStatus(), "Ready");
    EXPECT_EQ(doc.GetDIB(), nullptr);
    EXPECT_EQ(doc.GetLabel(), nullptr);
}

} // namespace

namespace {
// What decoding only the first line-bytes of each record would give: a reader that cuts records to
// the line length.
class CCuttingCmprsDoc : public CPDSCmprsDoc {
public:
    int ReadRecord(CFile* pFile, void* buffer, int count) override {
        return CPDSCmprsDoc::ReadRecord(pFile, buffer, std::min(count, 1204));
    }
};
} // namespace

// F427A03's second line needs all 1946 bytes of its record; cut to 1204 bytes its end is lost.
TEST(SampleDecodeLongRecord, WholeRecordIsNeededForTheSecondLine) {
    DocEnv env;
    CCuttingCmprsDoc cut;
    ASSERT_TRUE(cut.OnOpenDocument(SamplePath("F427A03.IMQ")));
    const Pgm pgm = ReadPgm(SamplePath("expected/F427A03.pgm"));
    const size_t w = static_cast<size_t>(pgm.width);
    EXPECT_EQ(std::memcmp(DocLine(cut, 0), pgm.pixels.data(), w), 0);
    EXPECT_NE(std::memcmp(DocLine(cut, 1), pgm.pixels.data() + w, w), 0);
    EXPECT_EQ(std::memcmp(DocLine(cut, 2), pgm.pixels.data() + 2 * w, w), 0);
}
