#include "brightness/TransferLine.h"

#include <gtest/gtest.h>

namespace {

// One pixel per logical unit: handles land on the logical positions.
const CLogicalMapping kOneToOne{266, 266, 266, 266};

// Places the handles as the first paint after a change does.
void FirstPaint(CTransferLine& line, const CLogicalMapping& map = kOneToOne) {
    line.BeginPaint(map);
    EXPECT_FALSE(line.EndPaint(map));
}

} // namespace

TEST(TransferLine, StartsAsIdentityLine) {
    CTransferLine line;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(line.TransferValue(i), i);
    EXPECT_EQ(line.Area(), 32512);
    line.ComputeValues();
    EXPECT_NEAR(line.GetBrightness(), 50.0, 0.001);
    EXPECT_NEAR(line.GetContrast(), 50.0, 1e-5);
}

TEST(TransferLine, SetEndsTenToTwoHundred) {
    CTransferLine line;
    line.SetEnds(10, 200);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(line.TransferValue(i), 0) << i;
    for (int i = 201; i < 256; ++i)
        EXPECT_EQ(line.TransferValue(i), 255) << i;
    EXPECT_EQ(line.TransferValue(105), 128); // trunc(95 / 190 x 255 + 0.5)
    EXPECT_EQ(line.Area(), 38250);
    EXPECT_NEAR(line.GetBrightness(), 58.8235, 0.001);
    EXPECT_NEAR(line.GetContrast(), 59.2336, 0.001);
}

TEST(TransferLine, FitEndPoint) {
    struct Case {
        CPoint p0;
        double slope;
        CPoint p1;
    } cases[] = {
        {{0, 255}, 0.0, {255, 255}},    // flat to the right edge
        {{40, 200}, 0.0, {255, 200}},   //
        {{0, 255}, 1e50, {0, 0}},       // vertical
        {{255, 255}, 1e50, {255, 255}}, // no room to the right: stays on the bottom
        {{0, 255}, 2.0, {128, 0}},      // x1 = trunc(0.5 + 127.5)
        {{100, 255}, 0.5, {255, 177}},  // y1 = 255 - trunc(0.5 + 77.5)
    };
    for (const auto& c : cases) {
        CTransferLine line;
        line.SetPoints(c.p0, {0, 0});
        line.FitEndPoint(c.slope);
        EXPECT_EQ(line.GetP1(), c.p1) << c.p0.x << "," << c.p0.y << " slope " << c.slope;
    }
}

TEST(TransferLine, SetBrightnessContrastWalk) {
    struct Case {
        float b, c;
        CPoint p0, p1;
    } cases[] = {
        // Area 32512 against target 32513: one step up gives 32767, further off, so it steps back.
        {50, 50, {0, 255}, {255, 0}},
        // Vertical lines: x1 = x0, y1 = 0, except at x0 = 255.
        {50, 100, {127, 255}, {127, 0}},
        {0, 100, {255, 255}, {255, 255}},
        {100, 100, {0, 255}, {0, 0}}, // the vertical line at DN 0 already has the whole area
        // Flat lines from P0 to the right edge.
        {50, 0, {0, 127}, {255, 127}},
        {0, 0, {0, 255}, {255, 255}},
        // Areas 652 and 648 are both 2 off the target 650: on a tie the new position stays.
        {1, 3, {93, 255}, {255, 247}},
    };
    for (const auto& c : cases) {
        CTransferLine line;
        line.SetBrightnessContrast(c.b, c.c, false);
        EXPECT_EQ(line.GetP0(), c.p0) << c.b << "/" << c.c;
        EXPECT_EQ(line.GetP1(), c.p1) << c.b << "/" << c.c;
        EXPECT_EQ(line.GetBrightness(), c.b);
        EXPECT_EQ(line.GetContrast(), c.c);
    }
}

TEST(TransferLine, FlatLineGivesOneLevel) {
    CTransferLine line;
    line.SetBrightnessContrast(50, 0, false);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(line.TransferValue(i), 128) << i;
}

TEST(TransferLine, VerticalLineSwitchesAtItsDN) {
    CTransferLine line;
    line.SetBrightnessContrast(50, 100, false);
    EXPECT_EQ(line.TransferValue(126), 0);
    EXPECT_EQ(line.TransferValue(127), 0);
    EXPECT_EQ(line.TransferValue(128), 255);
    line.ComputeValues();
    EXPECT_EQ(line.GetContrast(), 100.0f);
}

TEST(TransferLine, WalkEndsOutsideTheRange) {
    CTransferLine line;
    line.SetBrightnessContrast(150, 50, false);
    EXPECT_EQ(line.GetP0(), (CPoint{0, 0}));
    line.SetBrightnessContrast(-20, 50, false);
    EXPECT_EQ(line.GetP0(), (CPoint{255, 255}));
}

TEST(TransferLine, ProgrammaticChangeClearsHandlesAndPaintsQuietlyOnce) {
    CTransferLine line;
    FirstPaint(line);
    EXPECT_EQ(line.GetHandle0(), (CPoint{5, 260}));
    EXPECT_EQ(line.GetHandle1(), (CPoint{260, 5}));
    EXPECT_EQ(line.GetDragRect(), (CRect{5, 5, 260, 260}));
    // A later paint without a drag leaves the line and reports nothing.
    line.BeginPaint(kOneToOne);
    EXPECT_FALSE(line.EndPaint(kOneToOne));
    EXPECT_EQ(line.GetP0(), (CPoint{0, 255}));
    line.SetBrightnessContrast(70, 40, true);
    EXPECT_FALSE(line.HandlesSet());
    FirstPaint(line);
    line.SetEnds(10, 200);
    EXPECT_FALSE(line.HandlesSet());
    FirstPaint(line);
}

TEST(TransferLine, DraggedHandleSnapsToTheEdges) {
    // 100 pixels for 266 units: logical 260 becomes pixel 98, which converts back to 261.
    const CLogicalMapping map{266, 266, 100, 100};
    CTransferLine line;
    FirstPaint(line, map);
    EXPECT_EQ(line.GetHandle1(), (CPoint{98, 2}));
    ASSERT_TRUE(line.OnLButtonDown({98, 2}));
    line.OnMouseMove({98, 10}); // down the right edge
    line.BeginPaint(map);
    EXPECT_EQ(line.GetP1(), (CPoint{255, 22})); // 98 -> 261 is the edge; 10 -> 27, minus 5
    EXPECT_EQ(line.GetP0(), (CPoint{0, 255}));
    EXPECT_TRUE(line.EndPaint(map));
}

TEST(TransferLine, RepaintKeepsTheLineDragTakesPixelRounding) {
    // Handles placed from the line do not convert back to it exactly; only a handle the user
    // moves stands for its end point.
    const CLogicalMapping map{266, 266, 100, 100};
    CTransferLine line;
    line.SetEnds(100, 150);
    FirstPaint(line, map);
    EXPECT_EQ(line.GetHandle0(), (CPoint{39, 98})); // logical 105 -> 39.47
    for (int i = 0; i < 3; ++i) {
        line.BeginPaint(map);
        EXPECT_FALSE(line.EndPaint(map));
        EXPECT_EQ(line.GetP0(), (CPoint{100, 255}));
        EXPECT_EQ(line.GetP1(), (CPoint{150, 0}));
    }
    ASSERT_TRUE(line.OnLButtonDown({39, 98}));
    line.OnMouseMove({40, 98});
    line.BeginPaint(map);
    EXPECT_TRUE(line.EndPaint(map));
    EXPECT_EQ(line.GetP0(), (CPoint{101, 255})); // 40 -> 106.4 -> 106, minus 5
    EXPECT_EQ(line.GetP1(), (CPoint{150, 0}));   // not dragged: as it was
    line.OnLButtonUp();
    line.BeginPaint(map);
    EXPECT_FALSE(line.EndPaint(map));
    EXPECT_EQ(line.GetP0(), (CPoint{101, 255}));
}

TEST(TransferLine, HitTest) {
    CTransferLine line;
    EXPECT_EQ(line.HitTest({0, 0}), HANDLE_NONE); // handles not placed yet
    line.SetPoints({0, 255}, {3, 250});
    FirstPaint(line);                            // handles at (5, 260) and (8, 255)
    EXPECT_EQ(line.HitTest({6, 258}), HANDLE_0); // within reach of both: handle0 wins
    EXPECT_EQ(line.HitTest({10, 255}), HANDLE_0);
    EXPECT_EQ(line.HitTest({11, 255}), HANDLE_1);
    EXPECT_EQ(line.HitTest({8, 249}), HANDLE_NONE);
    EXPECT_EQ(line.HitTest({14, 255}), HANDLE_NONE);
}

TEST(TransferLine, PressAwayFromHandlesStartsNoDrag) {
    CTransferLine line;
    FirstPaint(line);
    EXPECT_FALSE(line.OnLButtonDown({100, 100}));
    EXPECT_FALSE(line.OnMouseMove({120, 120}));
    EXPECT_FALSE(line.OnLButtonUp());
}

TEST(TransferLine, DragRules) {
    struct Case {
        const char* what;
        CPoint press, move;
        CPoint handle0, handle1;
    } cases[] = {
        {"handle0 nearer the bottom", {5, 260}, {200, 258}, {200, 260}, {260, 5}},
        {"handle0 nearer the left", {5, 260}, {7, 100}, {5, 100}, {260, 5}},
        {"handle0 clamped on the left", {5, 260}, {-50, 400}, {5, 260}, {260, 5}},
        {"handle0 clamped on the bottom", {5, 260}, {900, 270}, {260, 260}, {260, 5}},
        {"handle1 nearer the top", {260, 5}, {100, 6}, {5, 260}, {100, 5}},
        {"handle1 nearer the right", {260, 5}, {262, 150}, {5, 260}, {260, 150}},
        {"handle1 clamped on the top", {260, 5}, {-80, -3}, {5, 260}, {5, 5}},
        // An equal distance picks the bottom edge for handle0 and the top edge for handle1.
        {"handle0 tie", {5, 260}, {50, 215}, {50, 260}, {260, 5}},
        {"handle1 tie", {260, 5}, {200, 65}, {5, 260}, {200, 5}},
    };
    for (const auto& c : cases) {
        CTransferLine line;
        FirstPaint(line);
        ASSERT_TRUE(line.OnLButtonDown(c.press)) << c.what;
        EXPECT_TRUE(line.OnMouseMove(c.move)) << c.what;
        EXPECT_EQ(line.GetHandle0(), c.handle0) << c.what;
        EXPECT_EQ(line.GetHandle1(), c.handle1) << c.what;
        EXPECT_TRUE(line.OnLButtonUp()) << c.what;
        EXPECT_FALSE(line.OnMouseMove({0, 0})) << c.what;
    }
}

TEST(TransferLine, DraggingOneHandlePastTheOtherPushesIt) {
    struct Case {
        const char* what;
        CPoint p0, p1; // the line before the drag
        CPoint press, move;
        CPoint handle0, handle1;
    } cases[] = {
        {"handle0 right along the bottom", {0, 255}, {95, 0}, {5, 260}, {150, 259}, {150, 260}, {150, 5}},
        {"handle0 up the left edge", {0, 255}, {255, 195}, {5, 260}, {6, 100}, {5, 100}, {260, 100}},
        {"handle1 left along the top", {145, 255}, {255, 0}, {260, 5}, {100, 4}, {100, 260}, {100, 5}},
        {"handle1 down the right edge", {0, 100}, {255, 0}, {260, 5}, {262, 200}, {5, 200}, {260, 200}},
        // Not past: the other handle stays.
        {"handle0 short of handle1", {0, 255}, {95, 0}, {5, 260}, {80, 259}, {80, 260}, {100, 5}},
        {"handle1 short of handle0", {0, 100}, {255, 0}, {260, 5}, {262, 80}, {5, 105}, {260, 80}},
    };
    for (const auto& c : cases) {
        CTransferLine line;
        line.SetPoints(c.p0, c.p1);
        FirstPaint(line);
        ASSERT_TRUE(line.OnLButtonDown(c.press)) << c.what;
        line.OnMouseMove(c.move);
        EXPECT_EQ(line.GetHandle0(), c.handle0) << c.what;
        EXPECT_EQ(line.GetHandle1(), c.handle1) << c.what;
    }
}

TEST(TransferLine, RepaintAfterDragGivesTheDraggedLine) {
    CTransferLine line;
    line.SetPoints({0, 255}, {95, 0});
    FirstPaint(line);
    ASSERT_TRUE(line.OnLButtonDown({5, 260}));
    line.OnMouseMove({150, 259});
    line.BeginPaint(kOneToOne);
    EXPECT_TRUE(line.EndPaint(kOneToOne));
    EXPECT_EQ(line.GetP0(), (CPoint{145, 255}));
    EXPECT_EQ(line.GetP1(), (CPoint{145, 0}));
    EXPECT_EQ(line.GetContrast(), 100.0f);
    EXPECT_NEAR(line.GetBrightness(), (65025 - 255 * 145) / 650.25, 1e-4);
    for (int dn : {0, 145, 146, 255})
        EXPECT_EQ(line.TransferValue(dn), dn > 145 ? 255 : 0) << dn;
}

TEST(TransferLine, DNTexts) {
    struct Case {
        int bits, low, high;
        const char* highText;
        const char* lowText;
    } cases[] = {
        {8, 0, 255, "DN High = 255", "DN Low  = 0"},
        {8, 10, 200, "DN High = 200", "DN Low  = 10"},
        {16, 10, 255, "DN High = 65535", "DN Low  = 2560"},
        {16, 0, 127, "DN High = 32767", "DN Low  = 0"},
    };
    for (const auto& c : cases) {
        CTransferLine line;
        line.SetSampleBits(c.bits);
        line.SetEnds(c.low, c.high);
        EXPECT_EQ(line.HighText(), c.highText);
        EXPECT_EQ(line.LowText(), c.lowText);
    }
}

TEST(TransferLine, HistogramBars) {
    uint32_t bins[256] = {};
    EXPECT_EQ(CTransferLine::HistogramScale(bins), 0u);
    bins[0] = 5000; // bins 0 and 255 do not set the scale
    bins[255] = 7000;
    bins[1] = 100;
    bins[254] = 200;
    EXPECT_EQ(CTransferLine::HistogramScale(bins), 200u);
    EXPECT_EQ(CTransferLine::HistogramScale(nullptr), 0u);
    EXPECT_EQ(CTransferLine::BarHeight(200, 200), 255);
    EXPECT_EQ(CTransferLine::BarHeight(5000, 200), 255);
    EXPECT_EQ(CTransferLine::BarHeight(100, 200), 128);
    EXPECT_EQ(CTransferLine::BarHeight(1, 1000000), 1);
}
