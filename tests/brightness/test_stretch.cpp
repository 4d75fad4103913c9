// The stretches on crafted histograms: empty bins, a single level, nothing counted, and the
// arithmetic of each table at the points where rounding decides.
#include "brightness/Stretch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {
using Bins = std::array<uint32_t, 256>;
// Bins not listed stay 0, and a level listed twice keeps its last count, since counts are assigned
// and not added.
Bins With(std::initializer_list<std::pair<int, uint32_t>> counts) {
    Bins h{};
    for (auto [level, count] : counts)
        h[static_cast<size_t>(level)] = count;
    return h;
}
} // namespace

TEST(Stretch, ParsesEveryKindAndRefusesBadPercents) {
    struct Row {
        const char* text;
        bool ok;
        EStretchKind kind;
        double low, high;
    };
    // Rows without numbers of their own expect 0.5 and 99.5, whatever the kind. In the refused
    // rows the kind and percents only fill the columns; nothing compares them.
    const Row rows[] = {
        {"minmax", true, STRETCH_MINMAX, 0.5, 99.5},     {"percent", true, STRETCH_PERCENT, 0.5, 99.5},
        {"percent:2,98", true, STRETCH_PERCENT, 2, 98},  {"percent:0,100", true, STRETCH_PERCENT, 0, 100},
        {"equalize", true, STRETCH_EQUALIZE, 0.5, 99.5}, {"log", true, STRETCH_LOG, 0.5, 99.5},
        {"sqrt", true, STRETCH_SQRT, 0.5, 99.5},         {"percent:50,50", false, STRETCH_LINE, 0, 0},
        {"percent:60,40", false, STRETCH_LINE, 0, 0},    {"percent:-1,40", false, STRETCH_LINE, 0, 0},
        {"percent:1,101", false, STRETCH_LINE, 0, 0},    {"percent:1", false, STRETCH_LINE, 0, 0},
        {"percent:a,b", false, STRETCH_LINE, 0, 0},      {"gamma", false, STRETCH_LINE, 0, 0},
    };
    for (const auto& r : rows) {
        // A fresh stretch and error for each row, so no result can be left over from the row
        // before.
        CStretch s;
        std::string error;
        ASSERT_EQ(ParseStretch(r.text, s, error), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(s.kind, r.kind) << r.text;
            EXPECT_EQ(s.percentLow, r.low) << r.text;
            EXPECT_EQ(s.percentHigh, r.high) << r.text;
        } else {
            // A refusal must come with a message; what it leaves in the stretch is not checked.
            EXPECT_FALSE(error.empty()) << r.text;
        }
    }
}

TEST(Stretch, MinMaxAndPercentEnds) {
    // The counts add up to 100, so a percent is also a count: the running sum is 5 at level 10, 95
    // at 20 and 100 at 200.
    Bins gaps = With({{10, 5}, {20, 90}, {200, 5}});
    EXPECT_EQ(MinMaxEnds(gaps.data()), (CStretchEnds{10, 200}));
    // 5 % of 100 is reached at level 10 exactly, 95 % at level 20; 96 % only at 200.
    EXPECT_EQ(PercentEnds(gaps.data(), 5, 95), (CStretchEnds{10, 20}));
    // 5.1 counts are more than the 5 at level 10, so the low end moves on to 20; 96 is past the 95
    // at level 20, so the high end goes to 200.
    EXPECT_EQ(PercentEnds(gaps.data(), 5.1, 96), (CStretchEnds{20, 200}));
    // 7 % of 100 is reached exactly at the level whose cumulative count is 7.
    Bins seven = With({{3, 7}, {9, 93}});
    // In doubles 0.07 x 100 comes out slightly above 7, so a plain comparison against that product
    // would miss level 3 and give 9.
    EXPECT_EQ(PercentEnds(seven.data(), 7, 100), (CStretchEnds{3, 9}));
    // A = 0 is reached before any count.
    EXPECT_EQ(PercentEnds(gaps.data(), 0, 100), (CStretchEnds{0, 200}));

    // With one level both ends fall on it: 0.5 % and 99.5 % of 3 counts are both first reached at
    // 77.
    Bins one = With({{77, 3}});
    EXPECT_EQ(MinMaxEnds(one.data()), (CStretchEnds{77, 77}));
    EXPECT_EQ(PercentEnds(one.data(), 0.5, 99.5), (CStretchEnds{77, 77}));

    Bins none{};
    // Without counts there are no ends to give, so the result is empty and not a pair of zeros.
    EXPECT_FALSE(MinMaxEnds(none.data()));
    EXPECT_FALSE(PercentEnds(none.data(), 0.5, 99.5));
}

TEST(Stretch, EqualizeSpreadsTheCountsAboveTheLowestLevel) {
    // The 10 counts of the lowest level come off both the running sum and the total, which leaves
    // 100 - 10 = 90 as the divisor.
    Bins h = With({{4, 10}, {8, 30}, {9, 30}, {250, 30}});
    auto table = EqualizeTable(h.data());
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)[0], 0);
    EXPECT_EQ((*table)[3], 0);
    EXPECT_EQ((*table)[4], 0); // cum(c) - cum(c) = 0
    EXPECT_EQ((*table)[7], 0);
    EXPECT_EQ((*table)[8], 85);  // 255 x 30 / 90
    EXPECT_EQ((*table)[9], 170); // 255 x 60 / 90
    // Empty bins hold the running sum of the last filled one: (70 - 10) / 90 still gives 170.
    EXPECT_EQ((*table)[249], 170);
    EXPECT_EQ((*table)[250], 255);
    EXPECT_EQ((*table)[255], 255);

    // Here the divisor would be 7 - 7 = 0, so the table has to be a step at the single level.
    Bins one = With({{100, 7}});
    auto single = EqualizeTable(one.data());
    ASSERT_TRUE(single);
    EXPECT_EQ((*single)[99], 0);
    EXPECT_EQ((*single)[100], 255);
    EXPECT_EQ((*single)[255], 255);

    Bins none{};
    EXPECT_FALSE(EqualizeTable(none.data()));
}

TEST(Stretch, CurvesBetweenTheEnds) {
    TransferTable log = CurveTable(STRETCH_LOG, 10, 110);
    TransferTable root = CurveTable(STRETCH_SQRT, 110, 10); // either order
    for (int i : {0, 9}) {
        EXPECT_EQ(log[static_cast<size_t>(i)], 0);
        EXPECT_EQ(root[static_cast<size_t>(i)], 0);
    }
    for (int i : {111, 255}) {
        EXPECT_EQ(log[static_cast<size_t>(i)], 255);
        EXPECT_EQ(root[static_cast<size_t>(i)], 255);
    }
    // 1 + 999t runs from 1 to 1000 between the ends, so its log10 divided by 3 runs from exactly 0
    // to 1.
    EXPECT_EQ(log[10], 0);
    EXPECT_EQ(log[110], 255);
    EXPECT_EQ(root[110], 255);
    // t = 0.25: log10(250.75) / 3 x 255 = 203.88..., sqrt(0.25) x 255 = 127.5 -> 128.
    EXPECT_EQ(log[35], static_cast<uint8_t>(std::trunc(255.0 * std::log10(1 + 999 * 0.25) / 3 + 0.5)));
    EXPECT_EQ(log[35], 204);
    EXPECT_EQ(root[35], 128);
    // Rising everywhere.
    for (int i = 1; i < 256; ++i) {
        // Neighbours may be equal, as on the flat parts outside the ends, so the test is for not
        // falling.
        EXPECT_GE(log[static_cast<size_t>(i)], log[static_cast<size_t>(i - 1)]);
        EXPECT_GE(root[static_cast<size_t>(i)], root[static_cast<size_t>(i - 1)]);
    }
    // Both ends on one level: a step.
    TransferTable step = CurveTable(STRETCH_SQRT, 50, 50);
    // Ends of equal level leave no width to divide by; the level itself already counts as white.
    EXPECT_EQ(step[49], 0);
    EXPECT_EQ(step[50], 255);

    // The table is inverted in place, so the checks of the rising curve must come before this.
    // Level 35 turns from 128 to 255 - 128 = 127.
    InvertTable(root);
    EXPECT_EQ(root[0], 255);
    EXPECT_EQ(root[35], 127);
    EXPECT_EQ(root[255], 0);
}
