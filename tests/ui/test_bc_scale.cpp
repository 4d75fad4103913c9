// The custom controls of the Brightness/Contrast window at the screen's device-pixel ratio: ctest
// runs these at QT_SCALE_FACTOR 1.25, 1.5 and 2 as well as at the default scale.
#include "BCTestSupport.h"
#include "brightness/ui/ExpandButton.h"
#include "brightness/ui/LumGraph.h"
#include "brightness/ui/Slider.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor kGreen(0, 255, 0), kGrey(192, 192, 192);

// The widget as the screen shows it, one image pixel per device pixel.
QImage DeviceShot(QWidget* w) {
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.setDevicePixelRatio(1.0);
    return img;
}

// The widths of the runs of this colour along a row of device pixels.
std::vector<int> Runs(const QImage& img, int y, const QColor& colour, int x0 = 0, int x1 = -1) {
    std::vector<int> runs;
    int n = 0;
    for (int x = x0; x < (x1 < 0 ? img.width() : x1); ++x) {
        if (img.pixelColor(x, y) == colour) {
            ++n;
        } else if (n > 0) {
            runs.push_back(n);
            n = 0;
        }
    }
    if (n > 0)
        runs.push_back(n);
    return runs;
}
std::vector<int> ColumnRuns(const QImage& img, int x, const QColor& colour) {
    return Runs(img.transformed(QTransform().rotate(90)), x, colour);
}

class ControlsAtScale : public ::testing::Test {
protected:
    ControlsAtScale() {
        // The graph's and the sliders' sizes in the dialog, in pixels of an average font.
        graph = new CLumGraph(&sink, 126);
        graph->setGeometry(0, 0, 195, 212);
        slider = new CSlider(&sink, 127);
        slider->setGeometry(200, 0, 23, 106);
        ShowExposed(&sink);
        dpr = graph->devicePixelRatioF();
        pixel = std::max(1, qRound(dpr));
    }
    // A device pixel of a point in the graph's chart units.
    QPoint Device(int x, int y) {
        CPoint p = graph->Mapping().LPtoDP(CPoint{x + 5, y + 5});
        return {static_cast<int>(p.x * dpr), static_cast<int>(p.y * dpr)};
    }

    NotifySink sink;
    CLumGraph* graph;
    CSlider* slider;
    qreal dpr = 1.0;
    int pixel = 1; // a line one screen pixel wide, in device pixels
};

} // namespace

TEST_F(ControlsAtScale, HistogramBarsMeetWithoutGaps) {
    uint32_t bins[256];
    std::fill(std::begin(bins), std::end(bins), 100u);
    graph->SetHistogram(bins);
    graph->SetOptions(false, true, true);
    graph->SetBrightnessContrast(50.0f, 0.0f, false); // a flat line at the middle, out of the way
    const QImage img = DeviceShot(graph);
    img.save(QStringLiteral("/tmp/keldan-graph-%1.png").arg(dpr));
    // Every device pixel between the frame's sides is bar, at any height (the bars cover the grid).
    for (int y : {40, 100, 220}) {
        const QPoint left = Device(1, y), right = Device(254, y);
        const std::vector<int> runs = Runs(img, left.y(), kGreen, left.x(), right.x() + 1);
        ASSERT_EQ(runs.size(), 1u) << "row " << y << " at " << dpr;
        EXPECT_EQ(runs[0], right.x() - left.x() + 1);
    }
}

TEST_F(ControlsAtScale, LinesAreOneScreenPixelWide) {
    uint32_t bins[256] = {};
    bins[100] = 10;
    graph->SetHistogram(bins);
    graph->SetOptions(false, true, true);
    const QImage img = DeviceShot(graph);
    // The frame's left side and a vertical grid line, across a row of the upper chart.
    const int y = Device(0, 30).y();
    const std::vector<int> black = Runs(img, y, Qt::black, 0, Device(30, 0).x());
    ASSERT_FALSE(black.empty());
    EXPECT_EQ(black.front(), pixel) << dpr;
    const std::vector<int> grey = Runs(img, y, kGrey, Device(50, 0).x(), Device(80, 0).x());
    ASSERT_EQ(grey.size(), 1u);
    EXPECT_EQ(grey[0], pixel) << dpr;
    // A horizontal grid line, down a column.
    const std::vector<int> rows = ColumnRuns(img, Device(20, 0).x(), kGrey);
    ASSERT_FALSE(rows.empty());
    for (int r : rows)
        EXPECT_EQ(r, pixel) << dpr;

    // The slider's tick marks left of the track.
    const QImage s = DeviceShot(slider);
    s.save(QStringLiteral("/tmp/keldan-slider-%1.png").arg(dpr));
    const std::vector<int> ticks = ColumnRuns(s, static_cast<int>(2 * dpr), Qt::black);
    ASSERT_GE(ticks.size(), 2u) << dpr;
    for (int t : ticks)
        EXPECT_EQ(t, pixel) << dpr;
}

TEST_F(ControlsAtScale, HandlesFollowThePointer) {
    graph->repaint();
    sink.log.clear();
    const CPoint h0 = graph->GetLine().GetHandle0();
    QTest::mousePress(graph, Qt::LeftButton, {}, QPoint(h0.x, h0.y));
    const CPoint to = graph->Mapping().LPtoDP(CPoint{105, 260});
    QTest::mouseMove(graph, QPoint(to.x, to.y));
    graph->repaint();
    QTest::mouseRelease(graph, Qt::LeftButton, {}, QPoint(to.x, to.y));
    EXPECT_NEAR(graph->GetLine().GetP0().x, 100, 1) << dpr;
    EXPECT_EQ(sink.Count(BCN_RELEASED), 1);
}

TEST_F(ControlsAtScale, ExpandButtonFaceIsCrisp) {
    for (const char* name : {"EXPANDTU", "EXPANDFD"}) {
        QImage face =
            LoadExpandBitmap(name, QSize(16, 42), dpr).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(face.size(), (QSizeF(16, 42) * dpr).toSize()) << name;
        face.setDevicePixelRatio(1.0);
        // The black border is one screen pixel wide, at every side.
        const int mid = face.height() / 2;
        EXPECT_EQ(Runs(face, mid, Qt::black, 0, pixel + 1), std::vector<int>{pixel}) << name << " " << dpr;
        EXPECT_EQ(ColumnRuns(face, face.width() / 4, Qt::black).front(), pixel) << name << " " << dpr;
    }
}
