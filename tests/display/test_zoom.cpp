// The image view's zoom arithmetic, without a window: the doubling rule, the click's centring, the
// pointer's anchor, the command range and Fit to Window.
#include "display/Zoom.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Zoom, TextIsTenCharacters) {
    struct Case {
        float zoom;
        const char* text;
    } cases[] = {{1.0f, "Zoom=1.00 "},  {0.5f, "Zoom=0.50 "},  {0.0625f, "Zoom=0.06 "},
                 {16.0f, "Zoom=16.00"}, {64.0f, "Zoom=64.00"}, {128.0f, "Zoom=128.0"}};
    for (const Case& c : cases)
        EXPECT_EQ(ZoomText(c.zoom), c.text) << c.zoom;
}

TEST(Zoom, ExtentsTruncate) {
    EXPECT_EQ(ZoomedExtent(0.5f, 801), 400);
    EXPECT_EQ(ZoomedExtent(0.0625f, 15), 1); // an image never shrinks to nothing
    EXPECT_EQ(ZoomedExtent(0.9f, 1), 1);
    EXPECT_EQ(ZoomedExtent(64.0f, 800), 51200);
    EXPECT_EQ(ZoomedExtent(2.0f, 0), 0);
}

TEST(Zoom, WideningDoublesUntilTheMinimumIsReached) {
    struct Case {
        int width, minWidth;
        float factor;
    } cases[] = {
        {200, 120, 1.0f}, {120, 120, 1.0f}, // wide enough: unchanged
        {119, 120, 2.0f}, {60, 120, 2.0f},  // one doubling reaches it exactly
        {59, 120, 4.0f},  {1, 120, 128.0f}, // a one-pixel column: beyond the commands' range
        {0, 120, 1.0f},   {-5, 120, 1.0f},  // nothing to widen
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideningFactor(c.width, c.minWidth), c.factor) << c.width << " / " << c.minWidth;
}

TEST(Zoom, ClickCentresTheSpotWithDivisionTowardZero) {
    struct Case {
        int point, scroll;
        float factor;
        int client, position;
    } cases[] = {
        {300, 0, 2.0f, 500, 600 - 250},
        {300, 100, 2.0f, 501, 800 - 250}, // (0 - 501) / 2 = -250
        {0, 0, 2.0f, 400, -200},          // left for the scrolling to clamp
        {101, 0, 0.5f, 100, 51 - 50},     // 50.5 + 0.5 truncates to 51
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentredScrollPosition(c.point, c.scroll, c.factor, c.client), c.position) << c.point;
}

TEST(Zoom, PointerAnchorKeepsTheSpotUnderThePointer) {
    struct Case {
        int point, scroll, offset;
        float factor;
        int position;
    } cases[] = {
        {100, 0, 0, 2.0f, 101},  // pixel 100 becomes pixels 200-201: 201 is under the pointer at 100
        {100, 50, 0, 2.0f, 201}, // image pixel 150: 300-301 at 2x
        {100, 200, 0, 0.5f, 50}, // image pixel 300 at half: 150, minus 100
        {150, 0, 50, 2.0f, 51},  // centred image: its pixel 100 was under the pointer
        {0, 0, 0, 64.0f, 32},    // the first pixel's centre stays on the pointer's pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnchoredScrollPosition(c.point, c.scroll, c.offset, c.factor), c.position)
            << c.point << " " << c.scroll << " " << c.factor;
    // Zooming in and out again comes back to the same scroll position.
    int s = AnchoredScrollPosition(321, 1000, 0, 2.0f);
    EXPECT_EQ(AnchoredScrollPosition(321, s, 0, 0.5f), 1000);
}

TEST(Zoom, StepsGoToTheNextPowerOfTwoAndStayInTheirRange) {
    struct Case {
        float zoom;
        bool bIn;
        float step;
        bool allowed;
    } cases[] = {
        {1.0f, true, 2.0f, true},       {1.0f, false, 0.5f, true},
        {32.0f, true, 64.0f, true},     {64.0f, true, 128.0f, false},      // 64 is the top
        {0.125f, false, 0.0625f, true}, {0.0625f, false, 0.03125f, false}, // 1/16 is the bottom
        {0.23f, true, 0.25f, true},     {0.23f, false, 0.125f, true},      // from a fit: the nearer power
        {0.7f, true, 1.0f, true},       {3.0f, false, 2.0f, true},
        {0.01f, true, 0.015625f, true}, {0.01f, false, 0.0078125f, false}, // fitted below the range
        {128.0f, true, 256.0f, false},  {128.0f, false, 64.0f, true},      // opened above the range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomStep(c.zoom, c.bIn), c.step) << c.zoom << (c.bIn ? " in" : " out");
        EXPECT_EQ(CanZoomStep(c.zoom, c.bIn, 100), c.allowed) << c.zoom << (c.bIn ? " in" : " out");
    }
    // A narrow image zooms as any other: below its minimum width it stands centred in its window.
    EXPECT_TRUE(CanZoomStep(16.0f, false, 10));
    EXPECT_TRUE(CanZoomStep(1.0f, false, 10));
    EXPECT_FALSE(CanZoomStep(1.0f, true, 0)); // no image
}

TEST(Zoom, FitTakesTheLargestFactorThatShowsTheWholeImage) {
    struct Case {
        int width, height, areaWidth, areaHeight;
        float zoom;
    } cases[] = {
        {800, 800, 1000, 700, 0.875f},      // the height decides
        {800, 800, 1600, 1600, 2.0f},       // exactly fits at 2
        {10, 10, 5000, 5000, 64.0f},        // never above the range
        {384, 288, 768, 500, 500.0f / 288}, // any ratio
        {0, 10, 100, 100, 0.0f},            // no image
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FitZoom(c.width, c.height, c.areaWidth, c.areaHeight), c.zoom)
            << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight;
    // Whatever the sizes, the zoomed image fits and fills the area in one direction.
    const int sizes[][4] = {{1024, 3200, 1200, 740},   {800, 800, 1599, 1600},  {3, 7, 100, 99},
                            {65000, 100, 900, 700},    {1204, 1056, 1403, 811}, {16384, 16384, 900, 700},
                            {80000, 150000, 1500, 900}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        const float z = FitZoom(s[0], s[1], s[2], s[3]);
        EXPECT_LE(ZoomedExtent(z, s[0]), s[2]);
        EXPECT_LE(ZoomedExtent(z, s[1]), s[3]);
        EXPECT_TRUE(ZoomedExtent(z, s[0]) == s[2] || ZoomedExtent(z, s[1]) == s[3]);
    }
    // The tall image fits at about 0.23, not 1/8.
    EXPECT_NEAR(FitZoom(1024, 3200, 1200, 740), 740.0f / 3200, 1e-4);
    // An area of nothing still shows the longer side as one pixel.
    EXPECT_EQ(FitZoom(400, 200, 0, 0), 1.0f / 400);
}

} // namespace
