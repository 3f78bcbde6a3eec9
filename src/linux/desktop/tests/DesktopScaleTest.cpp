// The scale a desktop's published settings ask for, as a table: the whole
// factor, the DPI from XSETTINGS or the X resources, both, none, and values
// no desktop publishes.

#include "linux/desktop/DesktopScale.h"
#include "testing/CaseTable.h"

#include <gtest/gtest.h>

namespace
{
// Marks a column as absent. It lies outside the values the rows try, so 0, -2 and -120 can be
// passed on as published settings.
constexpr int noSetting = -9999;

// One row: what the desktop publishes, and the scale getDesktopScale must give for it. A row with
// several sources filled in tests which one wins.
struct ScaleCase
{
    const char* name;
    int factor;    // Gdk/WindowScalingFactor, or noSetting
    // A double, so that a row can state a fraction of a DPI: 110.5 is published as 113152, and
    // -1.0 / 1024 as the raw value -1.
    double xftDpi; // Xft/DPI in dots per inch (published in 1024ths), or noSetting
    // The text of the X resources, one "name: value" to a line; empty when there are none.
    const char* resources;
    // Where a DPI of 96 or more decides, this is the DPI over 96, as 120 / 96 = 1.25; a factor of
    // 2 or 3 is itself the scale, whatever the DPI.
    double scale;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScaleCase; a failure then shows the row's name instead of its raw bytes.
void PrintTo (const ScaleCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const ScaleCase scaleCases[] = {
    { "NothingPublishedIs1x",                       noSetting, noSetting, "",                     1.0 },
    { "AWholeFactorIsTheScale",                     2,         noSetting, "",                     2.0 },
    { "FactorTwoWithGnomes192DpiIs2xNot4x",         2,         192,       "",                     2.0 },
    { "FactorThreeWith288DpiIs3x",                  3,         288,       "",                     3.0 },
    { "FactorTwoWithLargerTextIsStill2x",           2,         240,       "",                     2.0 },
    { "FactorOneWith120DpiIs1_25x",                 1,         120,       "",                     1.25 },
    { "NoFactorWith144DpiIs1_5x",                   noSetting, 144,       "",                     1.5 },
    { "ADpiOfAnyFractionIsFollowed",                1,         110.5,     "",                     110.5 / 96 },
    { "NinetySixDpiIs1x",                           1,         96,        "",                     1.0 },
    { "TheXftDpiResource",                          noSetting, noSetting, "Xft.dpi:\t120\n",      1.25 },
    { "TheResourceAmongOthers",                     noSetting, noSetting, "Xcursor.size:\t24\nXft.dpi:\t144\nXft.antialias:\t1\n", 1.5 },
    { "TheResourceWithSpacesAndCrLf",               noSetting, noSetting, "Xft.dpi :  144  \r\nXft.hinting: 1\r\n", 1.5 },
    { "TheResourceInTenths",                        noSetting, noSetting, "Xft.dpi:\t132.0\n",    1.375 },
    { "ALaterResourceLineWins",                     noSetting, noSetting, "Xft.dpi:\t120\nXft.dpi:\t144\n", 1.5 },
    { "XSettingsDpiComesBeforeTheResource",         noSetting, 120,       "Xft.dpi:\t144\n",      1.25 },
    { "FactorOneThenTheResource",                   1,         noSetting, "Xft.dpi:\t144\n",      1.5 },
    { "AWholeFactorComesBeforeTheResource",         2,         noSetting, "Xft.dpi:\t120\n",      2.0 },

    // Below 96 DPI the panel stays at 1x: never drawn smaller than it was laid out.
    { "ADpiUnder96Is1x",                            1,         72,        "Xft.dpi:\t144\n",      1.0 },
    { "AResourceUnder96Is1x",                       noSetting, noSetting, "Xft.dpi:\t48\n",       1.0 },

    // What no desktop publishes is passed over, as if absent.
    { "XftDpiMinusOneIsTheDefaultSoTheResourceCounts", noSetting, -1.0 / 1024, "Xft.dpi:\t144\n", 1.5 },
    { "AZeroDpiIsPassedOver",                       1,         0,         "Xft.dpi:\t120\n",      1.25 },
    { "ANegativeDpiIsPassedOver",                   1,         -120,      "",                     1.0 },
    { "ADpiBeyond8xIsPassedOver",                   1,         96 * 9,    "Xft.dpi:\t144\n",      1.5 },
    { "AZeroFactorIsPassedOver",                    0,         120,       "",                     1.25 },
    { "ANegativeFactorIsPassedOver",                -2,        noSetting, "",                     1.0 },
    { "AFactorBeyond8IsPassedOver",                 16,        144,       "",                     1.5 },
    { "AResourceThatIsNoNumber",                    noSetting, noSetting, "Xft.dpi:\thigh\n",     1.0 },
    { "ANegativeResource",                          noSetting, noSetting, "Xft.dpi:\t-144\n",     1.0 },
    { "AResourceWithTwoPoints",                     noSetting, noSetting, "Xft.dpi:\t1.4.4\n",    1.0 },
    { "AnEmptyResource",                            noSetting, noSetting, "Xft.dpi:\n",           1.0 },
    { "ALaterBadLineLeavesNoResource",              noSetting, noSetting, "Xft.dpi:\t144\nXft.dpi:\tbig\n", 1.0 },
    { "ResourcesNamedAlikeAreOthers",               noSetting, noSetting, "Xft.dpix:\t144\n*dpi:\t144\nMyXft.dpi:\t144\n", 1.0 },
};
// clang-format on

class DesktopScale : public ::testing::TestWithParam<ScaleCase>
{
};
} // namespace

TEST_P (DesktopScale, IsAsTheTableSays)
{
    auto& c = GetParam();
    DesktopScaleSettings settings;

    // An absent setting is not assigned, so the default in DesktopScaleSettings stands for it and
    // the marker does not reach getDesktopScale.
    if (c.factor != noSetting)
        settings.windowScalingFactor = c.factor;

    // Turns the DPI into the 1024ths that XSETTINGS carries: 144 becomes 147456. lround goes to
    // the nearest whole number, where a plain cast would cut toward zero.
    if (c.xftDpi != noSetting)
        settings.xftDpi = (int) std::lround (c.xftDpi * 1024);

    settings.resources = c.resources;

    // Equal to within a few units in the last place, so a quotient such as 110.5 / 96 needs no
    // tolerance of its own.
    EXPECT_DOUBLE_EQ (getDesktopScale (settings), c.scale);
}

// ByRowName supplies the test names. GoogleTest accepts letters, digits and underscores there and
// needs each name to be unique, hence 1_25x for 1.25x.
INSTANTIATE_TEST_SUITE_P (Settings,
                          DesktopScale,
                          ::testing::ValuesIn (scaleCases),
                          ByRowName());
