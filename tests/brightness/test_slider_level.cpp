#include "brightness/SliderLevel.h"

#include <gtest/gtest.h>

namespace {

// A 26 x 130 pixel control: the track runs from pixel y 11 (level 100) to 119 (level 0).
const CLogicalMapping kMap{40, 120, 26, 130};

void FirstPaint(CSliderLevel& s) {
    s.BeginPaint(kMap);
    EXPECT_FALSE(s.EndPaint(kMap));
}

} // namespace

TEST(SliderLevel, SetLevel) {
    struct Case {
        float level;
        int position;
        float back;
    } cases[] = {
        {50.0f, 50, 50.0f}, {49.6f, 50, 50.0f}, {49.4f, 51, 49.0f}, {100.0f, 0, 100.0f},
        {0.0f, 100, 0.0f},  {99.5f, 1, 99.0f},  {0.4f, 100, 0.0f},
    };
    for (const auto& c : cases) {
        CSliderLevel s;
        s.SetLevel(c.level);
        EXPECT_EQ(s.GetPosition(), c.position) << c.level;
        EXPECT_EQ(s.GetLevel(), c.back) << c.level;
    }
}

TEST(SliderLevel, FirstPaintPlacesThumbQuietlyDraggedPaintsNotify) {
    CSliderLevel s;
    FirstPaint(s);
    EXPECT_EQ(s.GetThumb(), (CPoint{13, 65}));
    EXPECT_EQ(s.GetTopLimit(), 11);
    EXPECT_EQ(s.GetBottomLimit(), 119);
    // A repaint without a drag keeps the position and reports nothing.
    s.BeginPaint(kMap);
    EXPECT_FALSE(s.EndPaint(kMap));
    EXPECT_EQ(s.GetLevel(), 50.0f);
    // A paint after the thumb was dragged takes the position from it and notifies.
    ASSERT_TRUE(s.OnLButtonDown({13, 65}));
    EXPECT_TRUE(s.OnMouseMove({13, 66}));
    s.BeginPaint(kMap);
    EXPECT_TRUE(s.EndPaint(kMap));
    s.BeginPaint(kMap);
    EXPECT_FALSE(s.EndPaint(kMap)); // once per move
    s.OnLButtonUp();
    s.SetLevel(20.0f);
    EXPECT_FALSE(s.ThumbSet());
    FirstPaint(s);
    EXPECT_EQ(s.GetThumb(), (CPoint{13, 98})); // logical 90 -> 97.5
}

TEST(SliderLevel, GrabsWithinTwentyPixels) {
    struct Case {
        CPoint press;
        bool grabbed;
    } cases[] = {
        {{13, 65}, true},  {{32, 84}, true},  {{-6, 46}, true},  {{33, 65}, false},
        {{13, 85}, false}, {{13, 45}, false}, {{-7, 65}, false},
    };
    for (const auto& c : cases) {
        CSliderLevel s;
        FirstPaint(s);
        EXPECT_EQ(s.OnLButtonDown(c.press), c.grabbed) << c.press.x << "," << c.press.y;
        EXPECT_EQ(s.OnMouseMove({13, 20}), c.grabbed);
        EXPECT_EQ(s.OnLButtonUp(), c.grabbed);
    }
}

TEST(SliderLevel, ThumbNotPlacedCannotBeGrabbed) {
    CSliderLevel s;
    EXPECT_FALSE(s.OnLButtonDown({0, 0}));
}

TEST(SliderLevel, DragIsClampedToTheTrack) {
    struct Case {
        int y;
        float level;
    } cases[] = {
        {-500, 100.0f}, {11, 100.0f}, {500, 0.0f}, {119, 0.0f}, {65, 50.0f}, {38, 75.0f},
    };
    for (const auto& c : cases) {
        CSliderLevel s;
        FirstPaint(s);
        ASSERT_TRUE(s.OnLButtonDown({13, 65}));
        s.OnMouseMove({40, c.y});
        EXPECT_EQ(s.GetThumb().x, 13);
        s.BeginPaint(kMap);
        EXPECT_TRUE(s.EndPaint(kMap));
        EXPECT_EQ(s.GetLevel(), c.level) << c.y;
    }
}

TEST(SliderLevel, EraseRectOfTheOldThumb) {
    struct Case {
        int from, to;
        bool erase;
        CRect rect;
    } cases[] = {
        {50, 50, false, {}},
        {50, 52, true, {10, 54, 30, 58}}, // the top strip the new thumb left
        {50, 48, true, {10, 62, 30, 66}}, // the bottom strip
        {50, 60, true, {10, 54, 30, 66}}, // no overlap: the whole old thumb
        {50, 0, true, {10, 54, 30, 66}},
    };
    for (const auto& c : cases) {
        CSliderLevel s;
        s.SetLevel(100.0f - static_cast<float>(c.from));
        s.BeginPaint(kMap);
        s.SetLevel(100.0f - static_cast<float>(c.to));
        auto erase = s.BeginPaint(kMap);
        ASSERT_EQ(erase.has_value(), c.erase) << c.from << "->" << c.to;
        if (erase) {
            EXPECT_EQ(*erase, c.rect) << c.from << "->" << c.to;
        }
        EXPECT_EQ(s.GetDrawnPosition(), c.to);
    }
}

TEST(SliderLevel, TrackEndsAreReachedWhenPixelsAreFewerThanUnits) {
    // 114 pixels for 120 units: the top end, pixel 10 (9.5 rounded), converts back to 11.
    const CLogicalMapping map{40, 120, 23, 114};
    CSliderLevel s;
    s.BeginPaint(map);
    s.EndPaint(map);
    ASSERT_EQ(s.GetTopLimit(), 10);
    ASSERT_TRUE(s.OnLButtonDown(s.GetThumb()));
    s.OnMouseMove({12, -40});
    s.BeginPaint(map);
    EXPECT_EQ(s.GetLevel(), 100.0f);
    s.OnMouseMove({12, 11}); // just inside: the conversion as it falls
    s.BeginPaint(map);
    EXPECT_EQ(s.GetLevel(), 98.0f);
    s.OnMouseMove({12, 400});
    s.BeginPaint(map);
    EXPECT_EQ(s.GetLevel(), 0.0f);
    s.OnLButtonUp();
    // A level set from outside keeps its own pixel: 99 sits on the top pixel too, yet stays 99.
    s.SetLevel(99.0f);
    s.BeginPaint(map);
    s.EndPaint(map);
    EXPECT_EQ(s.GetThumb().y, 10);
    s.BeginPaint(map);
    EXPECT_EQ(s.GetLevel(), 99.0f);
}
