#include "BCTestSupport.h"
#include "brightness/ui/LumGraph.h"

#include <gtest/gtest.h>

namespace {

const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kGreen(0, 255, 0), kGrey(192, 192, 192);

class LumGraphTest : public ::testing::Test {
protected:
    // One pixel per logical unit, so the chart point (x, y) is pixel (x + 5, y + 5).
    LumGraphTest() {
        graph = new CLumGraph(&sink, 126);
        graph->setGeometry(0, 0, 266, 266);
        ShowExposed(&sink);
        graph->repaint();
        sink.log.clear();
    }
    QColor At(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

    NotifySink sink;
    CLumGraph* graph;
};

} // namespace

TEST_F(LumGraphTest, RepaintsNeverMoveTheLine) {
    // Fewer pixels than chart units: a handle placed from the line does not convert back to it.
    graph->setGeometry(0, 0, 197, 197);
    for (int low : {0, 22, 23, 37, 101, 150}) {
        graph->SetEnds(low, 200);
        graph->repaint(); // places the handles
        sink.log.clear();
        for (int i = 0; i < 3; ++i)
            graph->repaint(); // e.g. the window uncovered
        EXPECT_TRUE(sink.log.empty()) << low;
        EXPECT_EQ(graph->GetLine().GetP0(), (CPoint{low, 255})) << low;
        EXPECT_EQ(graph->GetLine().GetP1(), (CPoint{200, 0})) << low;
        EXPECT_EQ(graph->GetLine().LowText(), "DN Low  = " + std::to_string(low));
    }
    graph->SetBrightnessContrast(60.0f, 40.0f, false);
    const CPoint p0 = graph->GetLine().GetP0(), p1 = graph->GetLine().GetP1();
    graph->repaint();
    graph->repaint();
    EXPECT_TRUE(sink.log.empty());
    EXPECT_EQ(graph->GetLine().GetP0(), p0);
    EXPECT_EQ(graph->GetLine().GetP1(), p1);
}

TEST_F(LumGraphTest, SetEndsNotifiesAtOnce) {
    graph->SetEnds(10, 200);
    ASSERT_EQ(sink.Count(BCN_CHANGED), 1);
    EXPECT_NEAR(graph->GetBrightness(), 58.8235, 1e-3);
    EXPECT_EQ(graph->TransferValue(105), 128);
    graph->repaint();
    EXPECT_EQ(sink.Count(BCN_CHANGED), 1);
}

TEST_F(LumGraphTest, DraggingHandle0AlongTheBottom) {
    Press(graph, {5, 260});
    Move(graph, {100, 258});
    graph->repaint();
    EXPECT_EQ(sink.Count(BCN_CHANGED), 1);
    EXPECT_EQ(graph->GetLine().GetP0(), (CPoint{95, 255}));
    Move(graph, {150, 262});
    graph->repaint();
    EXPECT_EQ(sink.Count(BCN_CHANGED), 2);
    EXPECT_EQ(graph->GetLine().GetP0(), (CPoint{145, 255}));
    EXPECT_EQ(sink.Count(BCN_RELEASED), 0);
    Release(graph, {150, 262});
    EXPECT_EQ(sink.Count(BCN_RELEASED), 1);
    EXPECT_EQ(graph->TransferValue(145), 0);
    EXPECT_EQ(graph->TransferValue(200), 128); // trunc(55 / 110 x 255 + 0.5) on the dragged line
    // Moves after the release do nothing.
    Move(graph, {50, 260});
    graph->repaint();
    EXPECT_EQ(graph->GetLine().GetP0(), (CPoint{145, 255}));
}

TEST_F(LumGraphTest, DraggingHandle1DownTheRightEdge) {
    Press(graph, {260, 5});
    Move(graph, {263, 105});
    Release(graph, {263, 105}); // a move not yet painted is painted before the release is reported
    ASSERT_EQ(sink.log.size(), 2u);
    EXPECT_EQ(sink.log[0].second, unsigned(BCN_CHANGED));
    EXPECT_EQ(sink.log[1].second, unsigned(BCN_RELEASED));
    EXPECT_EQ(graph->GetLine().GetP1(), (CPoint{255, 100}));
    EXPECT_EQ(graph->TransferValue(255), 155);
}

TEST_F(LumGraphTest, PressOffTheHandlesDoesNothing) {
    Press(graph, {130, 130});
    Move(graph, {5, 5});
    Release(graph, {5, 5});
    EXPECT_TRUE(sink.log.empty());
    EXPECT_EQ(graph->GetLine().GetHandle0(), (CPoint{5, 260}));
}

TEST_F(LumGraphTest, ScaledControlMapsPixelsToTheChart) {
    // 200 x 133 pixels for 266 x 266 units.
    graph->setGeometry(0, 0, 200, 133);
    graph->SetEnds(0, 255);
    graph->repaint();
    sink.log.clear();
    CPoint h1 = graph->GetLine().GetHandle1();
    EXPECT_EQ(h1, (CPoint{195, 3})); // logical (260, 5)
    Press(graph, {195, 3});
    Move(graph, {100, 4});
    graph->repaint();
    // Pixel 100 is logical 133, chart 128; the top edge snaps y to 0.
    EXPECT_EQ(graph->GetLine().GetP1(), (CPoint{128, 0}));
    Release(graph, {100, 4});
    EXPECT_EQ(sink.Count(BCN_RELEASED), 1);
}

TEST_F(LumGraphTest, PaintsFrameGridHistogramHandlesAndTexts) {
    uint32_t bins[256] = {};
    bins[100] = 1000;
    bins[50] = 500;
    graph->SetHistogram(bins);
    graph->SetBrightnessContrast(50.0f, 50.0f, false);
    QImage img = Shot(graph);
    EXPECT_EQ(At(img, 5, 5), QColor(Qt::black));    // frame
    EXPECT_EQ(At(img, 150, 30), QColor(Qt::white)); // chart
    EXPECT_EQ(At(img, 200, 68), kGrey);             // grid line at 63
    EXPECT_EQ(At(img, 132, 200), kGrey);            // grid line at 127
    EXPECT_EQ(At(img, 105, 200), kGreen);           // full bar
    EXPECT_EQ(At(img, 105, 10), kGreen);
    EXPECT_EQ(At(img, 55, 140), kGreen); // half bar: 128 high
    EXPECT_EQ(At(img, 55, 120), QColor(Qt::white));
    EXPECT_EQ(At(img, 1, 258), kBlue);               // P0's frame
    EXPECT_EQ(At(img, 264, 5), kRed);                // P1's frame
    EXPECT_EQ(At(img, 100, 165), QColor(Qt::black)); // the identity line
    bool text = false;
    for (int y = 15; y < 50; ++y)
        for (int x = 15; x < 120; ++x)
            text = text || qGray(img.pixel(x, y)) < 128;
    EXPECT_TRUE(text);

    graph->SetOptions(false, false, false);
    graph->SetBrightnessContrast(50.0f, 50.0f, true);
    img = Shot(graph);
    EXPECT_EQ(At(img, 200, 68), QColor(Qt::white));
    EXPECT_EQ(At(img, 105, 200), QColor(Qt::white));
    EXPECT_EQ(At(img, 1, 258), kRed); // colours swapped for a negative
    EXPECT_EQ(At(img, 264, 5), kBlue);
    text = false;
    for (int y = 15; y < 50; ++y)
        for (int x = 15; x < 120; ++x)
            text = text || At(img, x, y) != QColor(Qt::white);
    EXPECT_FALSE(text);
}

TEST_F(LumGraphTest, HistogramWithEmptyMiddleDrawsNoBars) {
    uint32_t bins[256] = {};
    bins[0] = 1000;
    bins[255] = 1000;
    graph->SetHistogram(bins);
    graph->SetOptions(false, true, false);
    graph->SetBrightnessContrast(50.0f, 0.0f, false); // flat line at the middle, out of the way
    QImage img = Shot(graph);
    EXPECT_EQ(At(img, 5, 200), QColor(Qt::black)); // the frame's left side, no bar over it
    EXPECT_EQ(At(img, 260, 200), QColor(Qt::black));
    EXPECT_EQ(At(img, 6, 200), QColor(Qt::white));
}
