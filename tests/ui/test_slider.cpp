#include "BCTestSupport.h"
#include "brightness/ui/Slider.h"

#include <gtest/gtest.h>

namespace {

class SliderTest : public ::testing::Test {
protected:
    // 26 x 130 pixels: the thumb centre starts at (13, 65), the track runs from y 11 to 119.
    SliderTest() {
        slider = new CSlider(&sink, 127);
        slider->setGeometry(10, 10, 26, 130);
        ShowExposed(&sink);
        slider->repaint();
        sink.log.clear();
    }

    NotifySink sink;
    CSlider* slider;
};

} // namespace

TEST_F(SliderTest, SetLevelPaintsQuietlyAndRepaintsKeepTheLevel) {
    slider->SetLevel(30.0f);
    slider->repaint();
    EXPECT_TRUE(sink.log.empty());
    EXPECT_EQ(slider->GetSliderLevel().GetThumb(), (CPoint{13, 87})); // logical 80 -> 86.67
    // Fewer pixels than logical units: a thumb placed from the level does not convert back to it.
    slider->setGeometry(10, 10, 20, 77);
    for (int level = 0; level <= 100; ++level) {
        slider->SetLevel(static_cast<float>(level));
        slider->repaint();
        slider->repaint(); // e.g. the window uncovered
        slider->repaint();
        ASSERT_EQ(slider->GetLevel(), static_cast<float>(level));
    }
    EXPECT_TRUE(sink.log.empty());
}

TEST_F(SliderTest, DragNotifiesOnEachPaintAndOnceAtTheRelease) {
    Press(slider, {15, 70});
    for (int y : {60, 50, 40}) {
        Move(slider, {15, y});
        slider->repaint();
    }
    EXPECT_EQ(sink.Count(BCN_CHANGED), 3);
    EXPECT_EQ(sink.Count(BCN_RELEASED), 0);
    // Pixel 40 is logical 36.9 -> 37: position 27.
    EXPECT_EQ(slider->GetLevel(), 73.0f);
    Release(slider, {15, 40});
    EXPECT_EQ(sink.Count(BCN_RELEASED), 1);
    Move(slider, {15, 100});
    EXPECT_EQ(slider->GetSliderLevel().GetThumb().y, 40);
}

TEST_F(SliderTest, DragStopsAtTheTrackEnds) {
    struct Case {
        int y;
        float level;
    } cases[] = {{-300, 100.0f}, {0, 100.0f}, {500, 0.0f}, {125, 0.0f}};
    for (const auto& c : cases) {
        slider->SetLevel(50.0f);
        slider->repaint();
        Press(slider, {13, 65});
        Move(slider, {13, c.y});
        Release(slider, {13, c.y}); // the unpainted move is painted first
        EXPECT_EQ(slider->GetLevel(), c.level) << c.y;
    }
}

TEST_F(SliderTest, PressTwentyPixelsAwayDoesNothing) {
    for (QPoint p : {QPoint(33, 65), QPoint(13, 85), QPoint(13, 45), QPoint(-7, 65)}) {
        Press(slider, p);
        Move(slider, {13, 20});
        Release(slider, {13, 20});
    }
    EXPECT_TRUE(sink.log.empty());
    EXPECT_EQ(slider->GetLevel(), 50.0f);
    Press(slider, {32, 84}); // 19 pixels off in both directions still grabs
    Release(slider, {32, 84});
    EXPECT_EQ(sink.Count(BCN_RELEASED), 1);
}

TEST_F(SliderTest, PaintsTrackTicksAndThumb) {
    slider->setGeometry(0, 0, 40, 120); // one pixel per logical unit
    slider->SetLevel(50.0f);
    QImage img = Shot(slider);
    const QColor black(Qt::black), white(Qt::white), dark(128, 128, 128);
    EXPECT_EQ(img.pixelColor(20, 30), white); // inside the track
    EXPECT_EQ(img.pixelColor(2, 10), black);  // long tick at the top
    EXPECT_NE(img.pixelColor(2, 35), black);  // the tick at 35 starts at x 4
    EXPECT_EQ(img.pixelColor(6, 35), black);
    EXPECT_EQ(img.pixelColor(37, 60), black); // the middle tick ends at x 38
    EXPECT_NE(img.pixelColor(39, 60), black);
    EXPECT_EQ(img.pixelColor(15, 57), dark);  // thumb body at position 50: y 55 ... 65
    EXPECT_EQ(img.pixelColor(20, 60), white); // its white line
}
