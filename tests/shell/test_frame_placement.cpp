/*
 * Runs a table of saved window rectangles through ClampRectToScreen and checks that each comes
 * back inside the available screen, with room left for the frame around it.
 */
#include "shell/FrameProfile.h"

#include <gtest/gtest.h>

namespace {

struct ClampCase {
    const char* name;
    CRect saved;
    CRect expected;
};

// A 1600 x 1000 screen whose panel takes the top 30 pixels; frames of 4 pixels with a 20-pixel title.
const CRect kAvailable{0, 30, 1600, 1000};
// Taken off kAvailable, these margins leave {4, 50, 1596, 996} for the rectangle itself. A window
// 800 wide that lies too far right therefore ends at 1596 and starts at 796.
const CRect kFrame{4, 20, 4, 4};

const ClampCase kClampCases[] = {
    {"on the screen stays", {100, 100, 900, 700}, {100, 100, 900, 700}},
    {"off the right edge moves left", {2500, 100, 3300, 700}, {1596 - 800, 100, 1596, 700}},
    {"above the top moves down below the panel and the title", {100, -50, 900, 550}, {100, 50, 900, 650}},
    {"off the left and bottom moves in", {-300, 900, 500, 1500}, {4, 996 - 600, 804, 996}},
    {"larger than the screen shrinks to it", {0, 0, 3200, 2000}, {4, 50, 1596, 996}},
};

TEST(FramePlacement, SavedRectangleIsClampedOntoTheScreen) {
    for (const ClampCase& c : kClampCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClampRectToScreen(c.saved, kAvailable, kFrame), c.expected);
    }
}

} // namespace
