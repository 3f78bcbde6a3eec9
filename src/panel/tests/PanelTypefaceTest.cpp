// The panel's typeface, read from its file: the same text, pixel for pixel,
// as the framework draws with the typeface it finds by name.

#include "panel/PanelTypeface.h"
#include "panel/PanelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
juce::File typefaceFile (const char* name) { return juce::File (PanelLookAndFeel::typefaceFolder).getChildFile (name); }

// Both typefaces go through the same canvas, fill, colour and height, so a pixel that differs
// between two results can only come from the typeface. The last argument of drawText turns
// ellipses off: text too wide for the 620 pixels is curtailed without dots that would add glyphs
// of their own.
juce::Image drawn (juce::Typeface::Ptr typeface, float height, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 620, 40, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff2a2a2a));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (typeface).withHeight (height));
    g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
    return image;
}

// The loops run over the size of a alone, so b must be at least as large; two results of drawn()
// have the same size. Any difference in colour or alpha counts as one pixel, with no tolerance.
int differingDrawnPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return differing;
}

struct StyleCase
{
    const char* file;
    const char* style;
    float height;
};
} // namespace

TEST (PanelTypeface, DrawsAsTheFrameworksOwnTypefaceOfThatName)
{
    // The panel's texts at the panel's sizes, with the middle dot, kerned pairs ("AV", "To") and digits.
    const juce::String text = juce::CharPointer_UTF8 ("Sensitivity Ch1 (dB) \xc2\xb7 AVAST To 10dB, Refresh V1.2");

    // clang-format off
    const std::vector<StyleCase> cases {
        { "LiberationSans-Regular.ttf", "Regular", 15.0f },
        { "LiberationSans-Regular.ttf", "Regular", 14.0f },
        { "LiberationSans-Regular.ttf", "Regular", 30.0f },
        { "LiberationSans-Bold.ttf",    "Bold",    16.9f },
    };
    // clang-format on

    if (! typefaceFile (cases.front().file).existsAsFile())
        GTEST_SKIP() << "fonts-liberation2 is not installed";

    for (auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.file) + " at " + std::to_string (c.height));
        juce::Typeface::Ptr own (new PanelTypeface (typefaceFile (c.file)));
        auto framework = juce::Typeface::createSystemTypefaceFor (juce::Font (PanelLookAndFeel::typefaceName, c.style, c.height));

        // A wrong name ends the test here, because the measurements below would then compare two
        // different fonts.
        ASSERT_EQ (own->getName(), PanelLookAndFeel::typefaceName);
        EXPECT_EQ (own->getStyle(), c.style);
        // Ascent and width are floats compared exactly, since even a slight deviation could shift
        // glyphs by part of a pixel.
        EXPECT_EQ (own->getAscent(), framework->getAscent());
        EXPECT_EQ (own->getStringWidth (text), framework->getStringWidth (text));
        EXPECT_EQ (differingDrawnPixels (drawn (own, c.height, text), drawn (framework, c.height, text)), 0);
    }
}

// Two kinds of failure are tried: a path with no file behind it, and a file that can be read but
// holds plain text. The constructor has to survive both, and asking such a typeface for a glyph
// must return false.
TEST (PanelTypeface, AFileThatIsNoFontGivesNoTypeface)
{
    juce::TemporaryFile notAFont;
    ASSERT_TRUE (notAFont.getFile().replaceWithText ("no font here"));

    for (auto& file : { juce::File ("/nonexistent/LiberationSans-Regular.ttf"), notAFont.getFile() })
    {
        SCOPED_TRACE (file.getFullPathName());
        PanelTypeface typeface (file);
        EXPECT_FALSE (typeface.isValid());
        EXPECT_FALSE (typeface.loadGlyphIfPossible ('A'));
    }
}
