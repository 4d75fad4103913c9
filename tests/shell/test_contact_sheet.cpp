// Contact sheets: thumbnails scaled by the mean of what they cover, the real samples opened on many
// threads at once giving what one thread gives (the open sequence keeps no state shared between
// threads), a file gone between the walk and its open, and the sheet's cells with their names.
#include "display/BitmapFont.h"
#include "files/TreeWalk.h"
#include "platform/Services.h"
#include "shell/ContactSheet.h"
#include "support/TreeSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kSamples = std::string(KELDAN_SOURCE_DIR) + "/samples/";

// An 8-bit buffer of w x h with a grey table, pixels given top row first.
std::vector<uint8_t> GreyDib(int w, int h, const std::vector<uint8_t>& topDown) {
    const uint32_t stride = DIBStride(w, 8);
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 256 * 4 + stride * h);
    auto* lpbi = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    *lpbi = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 8, 0, 0, 0, 0, 256, 0};
    RGBQUAD* table = DIBColors(lpbi);
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            DIBPixels(lpbi)[static_cast<size_t>(h - 1 - y) * stride + x] =
                topDown[static_cast<size_t>(y) * w + x];
    return dib;
}

TEST(Thumbnail, ScalesByTheMeanAndKeepsTheAspect) {
    // 4 x 2, halved: each thumbnail pixel the mean of a 2 x 2 block, top row first.
    const std::vector<uint8_t> dib = GreyDib(4, 2, {0, 10, 100, 200, 20, 30, 100, 201});
    const CThumbnail t = ScaleToThumbnail(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), 2);
    ASSERT_EQ(t.width, 2);
    ASSERT_EQ(t.height, 1);
    EXPECT_EQ(t.rgb, (std::vector<uint8_t>{15, 15, 15, 150, 150, 150}));
    // Enlarged, each pixel repeats; a wide strip stays at least one row high.
    const std::vector<uint8_t> strip = GreyDib(100, 1, std::vector<uint8_t>(100, 7));
    const CThumbnail s = ScaleToThumbnail(reinterpret_cast<const BITMAPINFOHEADER*>(strip.data()), 10);
    EXPECT_EQ(s.width, 10);
    EXPECT_EQ(s.height, 1);
}

TEST(Thumbnail, ManyThreadsOpenTheSamplesAsOneDoes) {
    std::vector<std::string> paths;
    for (int round = 0; round < 6; ++round)
        for (const char* name :
             {"C2064910.IMQ", "C2064910.IMG", "F427A03.IMQ", "FF17.IMG", "ff17_cropped.img"})
            paths.push_back(kSamples + name);
    const CServices before = AfxServices();
    std::vector<CThumbnail> one(paths.size()), many(paths.size());
    std::mutex m;
    MakeThumbnails(paths, 96, 1, [&](size_t i, CThumbnail&& t) { one[i] = std::move(t); });
    MakeThumbnails(paths, 96, 8, [&](size_t i, CThumbnail&& t) {
        std::lock_guard lock(m);
        many[i] = std::move(t);
    });
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(many[i].width, one[i].width);
        EXPECT_EQ(many[i].rgb, one[i].rgb);
        EXPECT_EQ(many[i].messages, one[i].messages);
    }
    EXPECT_TRUE(one[0].Ok());
    EXPECT_FALSE(one[4].Ok()); // the cropped file says why
    EXPECT_FALSE(one[4].messages.empty());
    EXPECT_EQ(AfxServices().pUI, before.pUI); // the caller's services are back
}

TEST(Thumbnail, FileGoneAfterTheWalkIsToldNotFound) {
    TempDir tmp;
    fs::copy_file(kSamples + "F427A03.IMQ", tmp / "a.IMQ");
    fs::copy_file(kSamples + "F427A03.IMQ", tmp / "b.IMQ");
    const std::vector<CWalkItem> items = CollectWalk({tmp.Path()}, [](const std::string&) { return true; });
    ASSERT_EQ(items.size(), 2u);
    fs::remove(tmp / "a.IMQ");
    const CThumbnail gone = MakeThumbnail(items[0].path, 32);
    EXPECT_FALSE(gone.Ok());
    ASSERT_FALSE(gone.messages.empty());
    EXPECT_NE(gone.messages[0].find("Cannot find this file"), std::string::npos) << gone.messages[0];
    EXPECT_TRUE(MakeThumbnail(items[1].path, 32).Ok());
}

TEST(SheetLayout, CellsHoldTheirThumbnailAndName) {
    const CSheetLayout layout(3, 32, 4);
    EXPECT_EQ(layout.Rows(), 2u);
    EXPECT_EQ(layout.Width(), 3 * (32 + 16));
    CThumbnail white;
    white.width = 32;
    white.height = 16;
    white.rgb.assign(32 * 16 * 3, 255);
    const CThumbnail failed;
    const std::vector<uint8_t> row = layout.DrawRow({&white, &failed}, {"A.IMQ", "B"});
    const int w = layout.Width();
    auto at = [&](int x, int y) { return row[(static_cast<size_t>(y) * w + x) * 3]; };
    // The thumbnail centred in its square: 8 rows of margin, then 8 more above the 16 rows of picture.
    EXPECT_EQ(at(8, 8 + 8), 255);
    EXPECT_NE(at(8, 8 + 7), 255);
    // The failed cell is crossed: its diagonal is drawn.
    EXPECT_NE(at(48 + 8 + 10, 8 + 10), at(48 + 8 + 10, 8 + 12));
    // The name's pixels lie under the first cell only; the third cell is empty.
    auto inkIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = 8 + 32; y < layout.CellHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                n += at(x, y) > 200;
        return n;
    };
    EXPECT_GT(inkIn(0, 48), 0);
    EXPECT_EQ(inkIn(96, 144), 0);
    EXPECT_EQ(FitFontText("C2064910.IMQ", 32, 1), "C20.."); // five cells of six pixels
}

} // namespace
