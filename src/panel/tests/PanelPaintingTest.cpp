#include "panel/tests/PanelPixels.h"
#include "testing/PanelHarness.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <numeric>
#include <optional>

namespace
{
const juce::Rectangle<int> logoArea (44, 12, 524, 132);

/** The pixels of an area that differ from what is expected there: how many, and the first few. */
struct Mismatches
{
    int count = 0;
    std::string first;
};

Mismatches compare (const juce::Image& image, juce::Rectangle<int> area, const std::function<juce::Colour (int x, int y)>& expected)
{
    Mismatches m;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (auto want = expected (x, y), got = image.getPixelAt (x, y); got.getARGB() != want.getARGB())
                if (++m.count <= 5)
                    m.first += "(" + std::to_string (x) + ", " + std::to_string (y) + ") is " + hex (got) + ", expected " + hex (want) + "; ";

    return m;
}

/** The smallest rectangle holding every pixel of the area that is not the background. */
juce::Rectangle<int> drawnBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Rectangle<int> bounds;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != background)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

std::string corners (juce::Rectangle<int> r)
{
    return "(" + std::to_string (r.getX()) + ", " + std::to_string (r.getY()) + ")-(" + std::to_string (r.getRight() - 1) + ", " + std::to_string (r.getBottom() - 1) + ")";
}

juce::File resourceLogo (const char* name = "vantrelLogo.png")
{
    // This file lives in src/panel/tests; the picture in resources at the top of the tree.
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory().getChildFile ("resources").getChildFile (name);
}

juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

juce::Colour checker (int x, int y) { return (x + y) % 2 == 0 ? juce::Colour (0xffd04040) : juce::Colour (0xff40a0d0); }

/** Points of the picture, at picturePixels / drawnPixels picture pixels to each drawn pixel,
    whose neighbourhood in the picture is all one colour: there any smoothing gives that colour.
*/
struct UniformPoints
{
    juce::Image picture;
    int picturePixels, drawnPixels;

    std::optional<juce::Colour> at (int dx, int dy) const
    {
        auto x0 = juce::jmax (0, dx * picturePixels / drawnPixels - 1), x1 = juce::jmin (picture.getWidth() - 1, (dx + 1) * picturePixels / drawnPixels + 1);
        auto y0 = juce::jmax (0, dy * picturePixels / drawnPixels - 1), y1 = juce::jmin (picture.getHeight() - 1, (dy + 1) * picturePixels / drawnPixels + 1);
        auto c = picture.getPixelAt (x0, y0);

        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (picture.getPixelAt (x, y).getARGB() != c.getARGB())
                    return {};

        return c;
    }
};

/** The drawn picture where it is all one colour around a point, which any smoothing keeps:
    opaque points have the picture's colour, clear ones the background.
*/
struct UniformPointsCheck
{
    Mismatches mismatches;
    int opaque = 0, clear = 0;
};

UniformPointsCheck checkUniformPoints (const juce::Image& image, const UniformPoints& picture, juce::Point<int> origin)
{
    UniformPointsCheck check;
    auto width = picture.picture.getWidth() * picture.drawnPixels / picture.picturePixels;
    auto height = picture.picture.getHeight() * picture.drawnPixels / picture.picturePixels;

    for (int dy = 0; dy < height; ++dy)
    {
        for (int dx = 0; dx < width; ++dx)
        {
            auto colour = picture.at (dx, dy);

            if (! colour.has_value() || (colour->getAlpha() != 0 && colour->getAlpha() != 255))
                continue;

            auto want = colour->getAlpha() == 255 ? *colour : background;
            (colour->getAlpha() == 255 ? check.opaque : check.clear)++;

            auto x = origin.x + dx, y = origin.y + dy;

            if (auto got = image.getPixelAt (x, y); got.getARGB() != want.getARGB() && ++check.mismatches.count <= 5)
                check.mismatches.first += "(" + std::to_string (x) + ", " + std::to_string (y) + ") is " + hex (got) + ", the picture " + hex (want) + "; ";
        }
    }

    return check;
}

} // namespace

/** The panel as painted, one pixel per unit, with the logo bytes of the test's choosing
    where the test asks for them.
*/
class PanelPaintingTest : public PanelTest
{
protected:
    /** The panel as painted at this scale: scale pixels to each unit of the panel. */
    juce::Image snapshot (float scale = 1.0f) { return panel->createComponentSnapshot (panel->getLocalBounds(), true, scale); }

    /** Builds the panel with these bytes in place of the embedded logo, padded to the length
        the panel reads.
    */
    ConfigPanel& openPanelWithLogo (const juce::MemoryBlock& bytes)
    {
        replacement.assign ((size_t) ConfigPanel::vantrelLogo_pngSize, 0);
        EXPECT_LE (bytes.getSize(), replacement.size()) << "the test's logo is longer than the panel reads";
        // An empty block has no data pointer, and memcpy must not be given null even for no bytes.
        if (! bytes.isEmpty())
            std::memcpy (replacement.data(), bytes.getData(), juce::jmin (bytes.getSize(), replacement.size()));

        ConfigPanel::vantrelLogo_png = replacement.data();
        return openPanel();
    }

    void TearDown() override
    {
        closePanel();
        ConfigPanel::vantrelLogo_png = embeddedLogo;
    }

private:
    const char* const embeddedLogo = ConfigPanel::vantrelLogo_png;
    std::vector<char> replacement;
};

TEST_F (PanelPaintingTest, EmbeddedLogoIsTheResourcePicture)
{
    juce::MemoryBlock file;
    ASSERT_TRUE (resourceLogo().loadFileAsData (file)) << resourceLogo().getFullPathName();

    ASSERT_EQ (ConfigPanel::vantrelLogo_pngSize, (int) file.getSize());
    EXPECT_TRUE (juce::MemoryBlock (ConfigPanel::vantrelLogo_png, (size_t) ConfigPanel::vantrelLogo_pngSize) == file)
        << "the embedded bytes differ from " << resourceLogo().getFullPathName();

    // IHDR: width and height, bit depth 8, colour type 3 (palette), not interlaced; and a transparency chunk.
    auto* bytes = static_cast<const juce::uint8*> (file.getData());
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 16), 714u);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 20), 198u);
    EXPECT_EQ (bytes[24], 8);
    EXPECT_EQ (bytes[25], 3);
    EXPECT_EQ (bytes[28], 0);
    const char tRNS[] = "tRNS";
    auto* end = bytes + file.getSize();
    EXPECT_NE (std::search (bytes, end, tRNS, tRNS + 4), end) << "no transparency chunk";
}

TEST_F (PanelPaintingTest, BackgroundShowsWhereNothingIsDrawn)
{
    openPanel();
    auto image = snapshot();
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));

    // No port is selected, so the mode buttons and sliders are hidden and their places show the background.
    // clang-format off
    const std::vector<std::pair<juce::Point<int>, const char*>> points {
        { { 0, 0 },     "top left corner" },
        { { 599, 0 },   "top right corner" },
        { { 0, 399 },   "bottom left corner" },
        { { 599, 399 }, "bottom right corner" },
        { { 30, 70 },   "left of the logo's box" },
        { { 580, 70 },  "right of the logo's box" },
        { { 300, 172 }, "between the device row and the first caption" },
        { { 100, 210 }, "where the hidden Stereo Mix button is" },
        { { 100, 236 }, "where the hidden Split button is" },
        { { 400, 212 }, "where the hidden first slider is" },
        { { 400, 268 }, "where the hidden second slider is" },
        { { 300, 290 }, "above the separator" },
        { { 10, 350 },  "left of the information box" },
        { { 580, 380 }, "right of the version label" },
    };
    // clang-format on

    for (auto& [p, where] : points)
        EXPECT_EQ (hex (image.getPixelAt (p.x, p.y)), hex (background)) << where << " (" << p.x << ", " << p.y << ")";
}

// Black at y 300-301 and light grey at y 302-303, from x 20 to 551; the background around it.
TEST_F (PanelPaintingTest, SeparatorIsBlackAboveLightGrey)
{
    openPanel();
    auto image = snapshot();

    auto expected = [] (int x, int y)
    {
        if (x < 20 || x > 551)
            return background;

        switch (y)
        {
            case 300:
            case 301:
                return juce::Colour (0xff000000);
            case 302:
            case 303:
                return juce::Colour (0xffa7a7a7);
            default:
                return background;
        }
    };

    auto m = compare (image, { 19, 298, 534, 8 }, expected);
    EXPECT_EQ (m.count, 0) << m.first;
}

// 714 x 198 scaled by 2/3 to 476 x 132, centred in the 524 x 132 box at (44, 12).
// Where the picture is the same all around a point, any smoothing gives that colour,
// so those points are compared exactly: opaque ones with the picture, clear ones with the background.
TEST_F (PanelPaintingTest, LogoIsTheResourcePictureAtTwoThirdsFrom68x12)
{
    auto picture = juce::ImageFileFormat::loadFrom (resourceLogo());
    ASSERT_TRUE (picture.isValid()) << resourceLogo().getFullPathName();
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 714, 198));

    openPanel();
    auto image = snapshot();

    auto check = checkUniformPoints (image, UniformPoints { picture, 3, 2 }, { 68, 12 });

    EXPECT_EQ (check.mismatches.count, 0) << check.mismatches.first << "of " << check.opaque << " opaque and " << check.clear << " clear points";
    EXPECT_GT (check.opaque, 1000) << "too few opaque points to tell the picture";
    EXPECT_GT (check.clear, 5000) << "too few clear points to tell the picture";

    // The picture has a clear margin; what is drawn is its visible part, scaled, and nothing outside the box.
    juce::Rectangle<int> opaquePart;

    for (int y = 0; y < 198; ++y)
        for (int x = 0; x < 714; ++x)
            if (picture.getPixelAt (x, y).getAlpha() != 0)
                opaquePart = opaquePart.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : opaquePart.getUnion ({ x, y, 1, 1 });

    auto drawn = drawnBounds (image, logoArea);
    auto scaled = juce::Rectangle<int>::leftTopRightBottom (68 + opaquePart.getX() * 2 / 3,
                                                            12 + opaquePart.getY() * 2 / 3,
                                                            68 + (opaquePart.getRight() * 2 + 2) / 3,
                                                            12 + (opaquePart.getBottom() * 2 + 2) / 3);

    auto offBy = juce::jmax (std::abs (drawn.getX() - scaled.getX()),
                             std::abs (drawn.getY() - scaled.getY()),
                             std::abs (drawn.getRight() - scaled.getRight()),
                             std::abs (drawn.getBottom() - scaled.getBottom()));

    EXPECT_TRUE (juce::Rectangle<int> (68, 12, 476, 132).contains (drawn)) << "drawn " << corners (drawn);
    EXPECT_LE (offBy, 1) << "drawn " << corners (drawn) << ", the picture's visible part scaled " << corners (scaled)
                         << " (its faint edge may round to the background)";
}

// A picture opaque to its edges shows the box exactly: 476 x 132 from (68, 12) to (543, 143), nothing beside it.
TEST_F (PanelPaintingTest, LogoOfTheSameSizeFillsExactly476x132From68x12)
{
    const juce::Colour fill (0xff3d7ab8);
    openPanelWithLogo (pngOf (solidImage (714, 198, fill)));
    auto image = snapshot();

    EXPECT_EQ (corners (drawnBounds (image, logoArea)), "(68, 12)-(543, 143)");

    auto m = compare (image, logoArea, [fill] (int x, int y)
                      { return juce::Rectangle<int> (68, 12, 476, 132).contains (x, y) ? fill : background; });
    EXPECT_EQ (m.count, 0) << m.first;
}

// Never enlarged: a 200 x 60 picture keeps its size, every pixel in place, centred in the box at (206, 48).
TEST_F (PanelPaintingTest, SmallerLogoIsDrawnAtItsOwnSizeCentred)
{
    juce::Image picture (juce::Image::ARGB, 200, 60, false);

    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixelAt (x, y, checker (x, y));

    openPanelWithLogo (pngOf (picture));
    auto image = snapshot();

    auto m = compare (image, logoArea, [] (int x, int y)
                      { return juce::Rectangle<int> (206, 48, 200, 60).contains (x, y) ? checker (x - 206, y - 48) : background; });
    EXPECT_EQ (m.count, 0) << m.first;
}

// Bytes that do not decode leave no logo; everything else is painted as usual.
TEST_F (PanelPaintingTest, LogoThatDoesNotDecodeLeavesTheBackground)
{
    // A damaged PNG is a row now that the panel decodes with libpng's own error handling: the framework's
    // decoder (Debian's build hands libpng an error callback that returns) would crash the process on it.
    auto whole = pngOf (solidImage (714, 198, juce::Colour (0xff3d7ab8)));

    // clang-format off
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "bytes that are no picture", juce::MemoryBlock ("no picture here", 15) },
        { "nothing but zero bytes",    juce::MemoryBlock() },
        { "a PNG cut off",             juce::MemoryBlock (whole.getData(), whole.getSize() - 20) },
    };
    // clang-format on

    for (auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        openPanelWithLogo (bytes);
        auto image = snapshot();

        auto logo = compare (image, logoArea, [] (int, int)
                             { return background; });
        EXPECT_EQ (logo.count, 0) << logo.first;

        EXPECT_EQ (hex (image.getPixelAt (20, 300)), hex (juce::Colour (0xff000000))) << "the separator";
        EXPECT_EQ (hex (image.getPixelAt (551, 303)), hex (juce::Colour (0xffa7a7a7))) << "the separator";
        closePanel();
    }
}

//==============================================================================
// On a scaled desktop the window paints the panel with scale pixels to each unit.
namespace
{
const float scales[] = { 1.0f, 1.5f, 2.0f };

juce::Rectangle<int> scaled (juce::Rectangle<int> r, float scale) { return (r.toFloat() * scale).toNearestInt(); }

/** How sharp the edges in an area are: the mean of its steepest steps in brightness
    between neighbouring pixels, across and down, 0 to 255. A picture blown up spreads
    each edge over more pixels, in smaller steps.
*/
double edgeSharpness (const juce::Image& image, juce::Rectangle<int> area, size_t steepest)
{
    auto brightness = [&image] (int x, int y)
    {
        auto c = image.getPixelAt (x, y);
        return 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue();
    };

    std::vector<double> steps;

    for (int y = area.getY(); y < area.getBottom() - 1; ++y)
        for (int x = area.getX(); x < area.getRight() - 1; ++x)
        {
            steps.push_back (std::abs (brightness (x + 1, y) - brightness (x, y)));
            steps.push_back (std::abs (brightness (x, y + 1) - brightness (x, y)));
        }

    steepest = std::min (steepest, steps.size());
    std::partial_sort (steps.begin(), steps.begin() + (long) steepest, steps.end(), std::greater<>());
    return std::accumulate (steps.begin(), steps.begin() + (long) steepest, 0.0) / (double) steepest;
}
} // namespace

// Everything lands where 1x puts it, times the scale: the size, the background, the separator, the logo's extent.
TEST_F (PanelPaintingTest, PanelIsPaintedAtEachScaleWhere1xPutsIt)
{
    openPanel();
    auto drawn1x = drawnBounds (snapshot(), logoArea);

    for (auto scale : scales)
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        auto image = snapshot (scale);
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 600, 400) * scale);

        for (auto p : { juce::Point<int> (0, 0), { 599, 399 }, { 30, 70 }, { 580, 70 }, { 100, 210 }, { 400, 268 }, { 10, 350 } })
        {
            auto at = (p.toFloat() * scale).toInt();
            EXPECT_EQ (hex (image.getPixelAt (at.x, at.y)), hex (background)) << "(" << p.x << ", " << p.y << ")";
        }

        // Black rows from 300, light grey from 302, to 304, and from x 20 to 552, all times the scale.
        auto separator = compare (image, scaled ({ 18, 296, 538, 12 }, scale), [scale] (int x, int y)
                                  {
                                      const auto px = (float) x, py = (float) y;

                                      if (px < 20 * scale || px >= 552 * scale || py < 300 * scale || py >= 304 * scale)
                                          return background;

                                      return py < 302 * scale ? juce::Colour (0xff000000) : juce::Colour (0xffa7a7a7); });
        EXPECT_EQ (separator.count, 0) << separator.first;

        // The logo covers the same part of the panel, give or take its faint edge.
        auto drawn = drawnBounds (image, scaled (logoArea, scale));
        auto expected = scaled (drawn1x, scale);
        auto tolerance = (int) std::ceil (scale) + 1;

        EXPECT_TRUE (scaled (logoArea, scale).contains (drawn)) << "drawn " << corners (drawn);
        EXPECT_LE (std::abs (drawn.getX() - expected.getX()), tolerance) << corners (drawn) << " against " << corners (expected);
        EXPECT_LE (std::abs (drawn.getY() - expected.getY()), tolerance) << corners (drawn) << " against " << corners (expected);
        EXPECT_LE (std::abs (drawn.getRight() - expected.getRight()), tolerance) << corners (drawn) << " against " << corners (expected);
        EXPECT_LE (std::abs (drawn.getBottom() - expected.getBottom()), tolerance) << corners (drawn) << " against " << corners (expected);
    }
}

namespace
{
struct LogoScaleCase
{
    float scale;
    const char* picture;
    int picturePixels, drawnPixels; // picture pixels to each drawn pixel
    juce::Point<int> origin;
};
} // namespace

// Up to 1.5x the 1x picture is drawn, at 1.5x pixel for pixel; at 2x the 2x picture at two thirds, as 1x draws the 1x one.
TEST_F (PanelPaintingTest, LogoIsDrawnFromThePictureWithTheDetailForTheScale)
{
    // clang-format off
    const std::vector<LogoScaleCase> cases {
        { 1.5f, "vantrelLogo.png",    1, 1, { 102, 18 } },
        { 2.0f, "vantrelLogo@2x.png", 3, 2, { 136, 24 } },
    };
    // clang-format on

    openPanel();

    for (auto& c : cases)
    {
        SCOPED_TRACE ("scale " + std::to_string (c.scale));
        UniformPoints picture { juce::ImageFileFormat::loadFrom (resourceLogo (c.picture)), c.picturePixels, c.drawnPixels };
        ASSERT_TRUE (picture.picture.isValid()) << c.picture;
        ASSERT_EQ (picture.picture.getWidth() * c.drawnPixels / c.picturePixels, (int) (476 * c.scale));

        auto check = checkUniformPoints (snapshot (c.scale), picture, c.origin);

        EXPECT_EQ (check.mismatches.count, 0) << check.mismatches.first << "of " << check.opaque << " opaque and " << check.clear << " clear points";
        EXPECT_GT (check.opaque, 1000 * c.scale * c.scale) << "too few opaque points to tell the picture";
        EXPECT_GT (check.clear, 5000 * c.scale * c.scale) << "too few clear points to tell the picture";
    }
}

// In the window the panel sits below the framework's title bar, at (1, 27): at 1.5x its origin
// falls between two pixels, and the logo still lands on whole ones, its picture pixel for pixel.
TEST_F (PanelPaintingTest, LogoLandsOnWholePixelsWhereAFractionalScalePutsThePanelBetweenTwo)
{
    openPanel();
    juce::Component window;
    window.setBounds (0, 0, 602, 428);
    window.addAndMakeVisible (*panel);
    panel->setTopLeftPosition (1, 27);

    auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.5f);
    window.removeChildComponent (panel.get());

    auto picture = juce::ImageFileFormat::loadFrom (resourceLogo());
    ASSERT_TRUE (picture.isValid());

    // Every pixel the picture's own over the background, give or take the rounding of its alpha;
    // but for the last row, which shares its pixels with the top of the device list below.
    auto pixelsOff = [&] (juce::Point<int> origin)
    {
        int off = 0;

        for (int y = 0; y < picture.getHeight() - 1; ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                auto want = background.overlaidWith (picture.getPixelAt (x, y));
                auto got = image.getPixelAt (origin.x + x, origin.y + y);
                off += std::abs (want.getRed() - got.getRed()) > 2 || std::abs (want.getGreen() - got.getGreen()) > 2 || std::abs (want.getBlue() - got.getBlue()) > 2;
            }

        return off;
    };

    // Its corner at (1 + 68, 27 + 12) times 1.5 is (103.5, 58.5): drawn from one of the whole pixels beside it.
    std::vector<std::string> drawnFrom;

    for (auto origin : { juce::Point<int> (103, 58), { 104, 58 }, { 103, 59 }, { 104, 59 } })
        if (auto off = pixelsOff (origin); off == 0)
            drawnFrom.push_back (origin.toString().toStdString());
        else
            std::cout << "from " << origin.toString() << ": " << off << " pixels off" << std::endl;

    EXPECT_EQ (drawnFrom.size(), 1u) << "drawn pixel for pixel from " << ::testing::PrintToString (drawnFrom);
}

// At 2x the logo's edges are as steep as at 1x, and steeper than the 1x picture blown up to 2x.
TEST_F (PanelPaintingTest, LogoEdgesAt2xAreAsSharpAsAt1x)
{
    openPanel();
    auto at1x = edgeSharpness (snapshot (1.0f), logoArea, 1000);
    auto at2x = edgeSharpness (snapshot (2.0f), logoArea * 2, 2000);

    // The 1x picture drawn into the same box at 2x, as the panel drew it before it had the 2x one.
    auto picture = juce::ImageFileFormat::loadFrom (resourceLogo());
    juce::Image blownUp (juce::Image::ARGB, 1200, 800, true);
    {
        juce::Graphics g (blownUp);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        g.fillAll (background);
        g.drawImageWithin (picture, 44, 12, 524, 132, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    }
    auto blownUp2x = edgeSharpness (blownUp, logoArea * 2, 2000);

    std::cout << "logo edge sharpness (mean of the steepest steps, 0..255): 1x " << at1x << ", 2x " << at2x
              << ", the 1x picture blown up to 2x " << blownUp2x << std::endl;

    EXPECT_GE (at2x, 0.9 * at1x);
    EXPECT_GE (at2x, 1.25 * blownUp2x);
}
