// The logo's decoding: the framework's pixels, from every picture the panel is given.

#include "panel/PngPicture.h"
#include "panel/ConfigPanel.h"
#include "panel/tests/PanelPixels.h"

#include <gtest/gtest.h>

namespace
{
/** Pixels that differ, comparing the premultiplied values as stored. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // The stored bytes are read as four-byte ARGB pixels below, so both images must have that
    // format, and b must be at least as large as a. Comparing them as stored avoids the rounding
    // that converting back from premultiplied colour would bring.
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += reinterpret_cast<const juce::PixelARGB*> (pa.getPixelPointer (x, y))->getNativeARGB() != reinterpret_cast<const juce::PixelARGB*> (pb.getPixelPointer (x, y))->getNativeARGB()
                             ? 1
                             : 0;

    return differing;
}

// Alpha rises from 0 at the left edge to 255 at the right. At a width of 256 the formula x * 255 /
// 255 gives x itself, so every alpha value occurs once in a row. The width must be at least 2, or
// the division would be by zero. Red and green wrap around at 256: x = 40 gives 280, stored as 24.
juce::Image gradient (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 11), (juce::uint8) (x + y), (juce::uint8) (x * 255 / (width - 1))));

    return image;
}

struct PictureCase
{
    const char* what;
    // The block holds its own copy of the bytes, so a case does not depend on the buffer or
    // picture it was made from.
    juce::MemoryBlock bytes;
};
} // namespace

TEST (PngPicture, GivesTheFrameworksPixels)
{
    // clang-format off
    const std::vector<PictureCase> cases {
        { "the 1x logo (palette, soft alpha)", juce::MemoryBlock (ConfigPanel::vantrelLogo_png, (size_t) ConfigPanel::vantrelLogo_pngSize) },
        { "the 2x logo",                       juce::MemoryBlock (ConfigPanel::vantrelLogo2x_png, (size_t) ConfigPanel::vantrelLogo2x_pngSize) },
        { "every alpha from clear to opaque",  pngOf (gradient (256, 37)) },
        { "opaque, no alpha channel",          pngOf (juce::Image (juce::Image::RGB, 30, 20, true)) },
    };
    // clang-format on

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto own = decodePngPicture (c.bytes.getData(), c.bytes.getSize());
        auto framework = juce::ImageFileFormat::loadFrom (c.bytes.getData(), c.bytes.getSize());

        ASSERT_TRUE (own.isValid());
        // Equal bounds are required before the pixels are compared, since the comparison walks
        // both images by the size of the first. The framework's picture is converted there because
        // it need not be ARGB, as with the picture that has no alpha channel.
        ASSERT_EQ (own.getBounds(), framework.getBounds());
        EXPECT_EQ (differingPixels (own, framework.convertedToFormat (juce::Image::ARGB)), 0);
    }
}

// The cases stop at different depths: nothing at all, a wrong signature, an end soon after the
// header, and an end within the data. The signature and header chunk of a PNG take 8 + 25 = 33
// bytes, so the first 60 bytes contain them whole. A partly decoded picture is not accepted as a
// result.
TEST (PngPicture, BytesThatAreNoWholePngGiveNoImage)
{
    auto whole = pngOf (gradient (64, 64));

    // clang-format off
    const std::vector<PictureCase> cases {
        { "no bytes",              juce::MemoryBlock() },
        { "text",                  juce::MemoryBlock ("no picture here", 15) },
        { "the header alone",      juce::MemoryBlock (whole.getData(), 60) },
        { "cut off in its pixels", juce::MemoryBlock (whole.getData(), whole.getSize() / 2) },
    };
    // clang-format on

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (decodePngPicture (c.bytes.getData(), c.bytes.getSize()).isValid());
    }
}
