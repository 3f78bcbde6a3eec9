// Where a window goes when the desktop's scale changes under it: its centre
// kept, and the whole window on its screen, in the screen's pixels.

#include "linux/desktop/ScaledPlacement.h"
#include "testing/CaseTable.h"

#include <gtest/gtest.h>

namespace
{
// One row: a window's bounds, its new size, the screen's area and the bounds expected. The window
// of 602 x 428 at 979, 586 has its centre at 1280, 800, so at 1204 x 856 it starts at 1280 - 602 =
// 678 and 800 - 428 = 372.
struct PlacementCase
{
    const char* name;
    juce::Rectangle<int> before;
    int width, height;
    // The screen in desktop coordinates, which need not start at 0: on a second screen from x =
    // 2560, a centred left edge of 2499 moves to 2560.
    juce::Rectangle<int> area;
    juce::Rectangle<int> after;
};

void PrintTo (const PlacementCase& c, std::ostream* out) { *out << c.name; }

const juce::Rectangle<int> screen (0, 0, 2560, 1600);

// clang-format off
const PlacementCase placementCases[] = {
    { "GrowingKeepsTheCentre",                { 979, 586, 602, 428 },   1204, 856, screen, { 678, 372, 1204, 856 } },
    { "ShrinkingKeepsTheCentre",              { 678, 372, 1204, 856 },  602, 428,  screen, { 979, 586, 602, 428 } },
    { "AFractionalSizeKeepsTheCentreToAPixel", { 1000, 500, 602, 428 }, 904, 642,  screen, { 849, 393, 904, 642 } },
    { "PastTheRightAndBottomComesBackIn",     { 2000, 1200, 602, 428 }, 1204, 856, screen, { 1356, 744, 1204, 856 } },
    { "PastTheLeftAndTopComesBackIn",         { -100, -50, 602, 428 },  904, 642,  screen, { 0, 0, 904, 642 } },
    { "AlreadyPartlyOffComesWhollyOn",        { 2300, 1500, 602, 428 }, 602, 428,  screen, { 1958, 1172, 602, 428 } },
    { "LargerThanTheScreenKeepsToItsCorner",  { 100, 100, 602, 428 },   2408, 1712, { 0, 0, 1280, 800 }, { 0, 0, 2408, 1712 } },
    { "OnASecondScreenStaysOnIt",             { 2800, 100, 602, 428 },  1204, 856, { 2560, 0, 1920, 1080 }, { 2560, 0, 1204, 856 } },
};
// clang-format on

class ScaledPlacement : public ::testing::TestWithParam<PlacementCase>
{
};
} // namespace

TEST_P (ScaledPlacement, IsAsTheTableSays)
{
    auto& c = GetParam();
    // Compared as text, so that a failure prints both rectangles in readable form.
    EXPECT_EQ (placeAfterScaleChange (c.before, c.width, c.height, c.area).toString(), c.after.toString());
}

INSTANTIATE_TEST_SUITE_P (Changes,
                          ScaledPlacement,
                          ::testing::ValuesIn (placementCases),
                          ByRowName());
