// The image view's zoom arithmetic, without a window: the doubling rule, the click's centring, the
// pointer's anchor, the command range and Fit to Window.
#include "display/Zoom.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(ZoomedExtent(0.0625f, 15), 0);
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

TEST(Zoom, CommandsStayInTheirRangeAndAboveTheMinimumWidth) {
    struct Case {
        float zoom, factor;
        int width, minWidth;
        bool allowed;
    } cases[] = {
        {32.0f, 2.0f, 800, 120, true},   {64.0f, 2.0f, 800, 120, false},    // 64 is the top
        {0.125f, 0.5f, 4000, 120, true}, {0.0625f, 0.5f, 4000, 120, false}, // 1/16 is the bottom
        {1.0f, 0.5f, 200, 120, false}, // 100 pixels would be narrower than the minimum
        {1.0f, 0.5f, 240, 120, true},    {128.0f, 2.0f, 1, 120, false}, // opened above the range
        {128.0f, 0.5f, 1, 120, false},   {1.0f, 2.0f, 0, 120, false},   // no image
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanZoomTo(c.zoom, c.factor, c.width, c.minWidth), c.allowed) << c.zoom << " x " << c.factor;
}

TEST(Zoom, SmallestAndActualSize) {
    EXPECT_EQ(SmallestZoom(16384, 120), 0.0625f);
    EXPECT_EQ(SmallestZoom(800, 120), 0.25f); // 200 wide; at 1/8 it would be 100
    EXPECT_EQ(SmallestZoom(30, 120), 4.0f);
    EXPECT_EQ(ActualSizeZoom(800, 120), 1.0f);
    EXPECT_EQ(ActualSizeZoom(30, 120), 4.0f); // narrow images stay wide enough
}

TEST(Zoom, FitTakesTheLargestPowerOfTwoThatShowsTheWholeImage) {
    struct Case {
        int width, height, areaWidth, areaHeight;
        float zoom;
    } cases[] = {
        {800, 800, 1000, 700, 0.5f},       // the height decides
        {800, 800, 1600, 1600, 2.0f},      // exactly fits at 2
        {800, 800, 1599, 1600, 1.0f},      // one pixel short of 2
        {10, 10, 5000, 5000, 64.0f},       // never above the range
        {16384, 16384, 900, 700, 0.0625f}, // 1/16 is the smallest; it fits there
        {65000, 100, 900, 700, 0.0625f},   // fits at none: the smallest allowed
        {800, 800, 100, 100, 0.25f},       // the minimum width stops it at 0.25
        {30, 30, 200, 200, 4.0f},          // narrow: its widening is the floor
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitZoom(c.width, c.height, c.areaWidth, c.areaHeight, 120), c.zoom)
            << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight;
}

} // namespace
