// The panel's look, by its pixels: as the README's screenshot of the real
// window shows it at 1x, and with a port chosen in each mode, and on scaled
// desktops, as the approved pictures in looks/ show it. Every widget's place,
// size, colours, text and typeface shows there; the version label, whose
// text follows the project's version, is checked by its text.
//
// A picture that differs is written beside the test program
// (build/looks/NAME.png). Where the change is meant, look at it and copy it
// over the approved one; the README's screenshot is retaken from the
// application itself: scripts/screenshot.sh APP docs/screenshot.png.

#include "panel/tests/PanelPixels.h"
#include "testing/SettingsFiles.h"
#include "testing/PanelHarness.h"

namespace
{
juce::File sourceTree()
{
    // This file lives in src/panel/tests.
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory();
}

/** The README's screenshot is the whole window: the framework's border and title bar around the panel. */
const juce::Point<int> panelInTheWindow (1, 27);

/** The version label's box; its text is the project's version, which the pictures need not follow. */
const juce::Rectangle<int> versionBox (512, 376, 47, 24);

/** The picture with the version label's box painted over, at the picture's scale. */
juce::Image withoutTheVersion (juce::Image image, float scale)
{
    image = image.createCopy();
    image.clear ((versionBox.toFloat() * scale).getSmallestIntegerContainer(), background);
    return image;
}

struct Difference
{
    int count = 0;
    std::string first;
};

Difference differences (const juce::Image& painted, const juce::Image& approved)
{
    Difference d;

    if (painted.getBounds() != approved.getBounds())
    {
        d.count = -1;
        d.first = "painted " + painted.getBounds().toString().toStdString() + ", the picture " + approved.getBounds().toString().toStdString();
        return d;
    }

    for (int y = 0; y < painted.getHeight(); ++y)
        for (int x = 0; x < painted.getWidth(); ++x)
            if (auto got = painted.getPixelAt (x, y), want = approved.getPixelAt (x, y); got.getARGB() != want.getARGB())
                if (++d.count <= 5)
                    d.first += "(" + std::to_string (x) + ", " + std::to_string (y) + ") is " + hex (got) + ", the picture " + hex (want) + "; ";

    return d;
}

/** Where a differing picture goes for a person to look at. */
juce::File differingPicture (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("looks").getChildFile (name);
}

void writePicture (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** The pixels' colours, opaque: a screenshot has no alpha. */
juce::Image opaque (const juce::Image& image)
{
    auto copy = image.convertedToFormat (juce::Image::RGB);
    return copy.convertedToFormat (juce::Image::ARGB);
}

/** This much of the panel as the window paints it on X11: into an opaque RGB image, at the
    desktop's scale, from where the panel sits in the window (a picture scaled into place
    rounds by where it lands on the screen's pixels).
*/
juce::Image paintedAsTheWindowDoes (juce::Component& panel, juce::Rectangle<int> area, float scale)
{
    auto inTheWindow = (area + panelInTheWindow).toFloat() * scale;
    juce::Image window (juce::Image::RGB, juce::roundToInt (inTheWindow.getRight()), juce::roundToInt (inTheWindow.getBottom()), true);
    {
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::translation (panelInTheWindow.toFloat()).scaled (scale));
        g.reduceClipRegion (area);
        panel.paintEntireComponent (g, true);
    }
    return opaque (window.getClippedImage (inTheWindow.toNearestInt()));
}

} // namespace

class PanelLookTest : public PanelTest
{
protected:
    juce::Image snapshot (float scale = 1.0f) { return paintedAsTheWindowDoes (*panel, { 600, 400 }, scale); }

    /** The painted panel against a picture; a difference is written out for a person to look at. */
    void expectLooksAs (const juce::Image& painted, const juce::Image& approved, const juce::String& name, float scale)
    {
        auto d = approved.isValid() ? differences (withoutTheVersion (painted, scale), withoutTheVersion (approved, scale))
                                    : Difference { -1, "there is no such picture" };

        if (d.count != 0)
        {
            writePicture (painted, differingPicture (name));
            ADD_FAILURE() << d.count << " pixels differ from " << name << ": " << d.first
                          << "\nthe panel as painted: " << differingPicture (name).getFullPathName();
        }
    }

    void expectLooksAsApproved (const juce::String& name, float scale = 1.0f)
    {
        auto file = sourceTree().getChildFile ("src/panel/tests/looks").getChildFile (name);
        expectLooksAs (snapshot (scale), opaque (juce::ImageFileFormat::loadFrom (file)), name, scale);
    }

    /** The README's screenshot, less the window's border and title bar. */
    static juce::Image readmeScreenshot()
    {
        auto shot = juce::ImageFileFormat::loadFrom (sourceTree().getChildFile ("docs/screenshot.png"));
        return opaque (shot.getClippedImage ({ panelInTheWindow.x, panelInTheWindow.y, 600, 400 }));
    }

    void openWithPort (const char* stereoMode)
    {
        home.writeSettings (settingsXml ({ { "StereoMode", stereoMode }, { "VolumeMix", "7" }, { "VolumeCh1", "3" }, { "VolumeCh2", "10" } }));
        ports.names = { "TAMRIN MIDI 1" };
        openPanel();
        ASSERT_TRUE (probe().portOpen());
    }
};

// No port yet: the README shows the window as a user first meets it.
TEST_F (PanelLookTest, WithoutAPortItLooksAsTheReadmeScreenshot)
{
    openPanel();
    expectLooksAs (snapshot(), readmeScreenshot(), "screenshot.png", 1.0f);
}

// The layout is fixed: a window that gives the panel another size moves nothing.
TEST_F (PanelLookTest, AtAnotherSizeWhatItShowsIsUnchanged)
{
    openPanel();

    for (auto size : { juce::Point<int> (800, 500), { 601, 399 }, { 560, 300 } })
    {
        SCOPED_TRACE (size.toString());
        panel->setSize (size.x, size.y);
        auto shown = juce::Rectangle<int> (600, 400).getIntersection ({ size.x, size.y });

        auto painted = withoutTheVersion (paintedAsTheWindowDoes (*panel, shown, 1.0f), 1.0f);
        auto d = differences (painted, withoutTheVersion (readmeScreenshot(), 1.0f).getClippedImage (shown));
        EXPECT_EQ (d.count, 0) << d.first;
    }
}

TEST_F (PanelLookTest, WithAPortInStereoMixItLooksAsApproved)
{
    openWithPort ("1");
    expectLooksAsApproved ("stereo-mix.png");
}

TEST_F (PanelLookTest, WithAPortInSplitItLooksAsApproved)
{
    openWithPort ("0");
    expectLooksAsApproved ("split.png");
}

// A scaled desktop paints the panel with more pixels to each unit, the text and the logo in their
// detail; the window's own test holds the real window at 2x to the same picture.
TEST_F (PanelLookTest, OnAScaledDesktopItLooksAsApproved)
{
    openPanel();
    expectLooksAsApproved ("panel@1.5x.png", 1.5f);
    expectLooksAsApproved ("panel@2x.png", 2.0f);
    closePanel();

    openWithPort ("0");
    expectLooksAsApproved ("split@2x.png", 2.0f);
}

// The version label is the one thing the pictures leave out: it is drawn in the box they leave
// (PanelStartTest reads its text, the project's version).
TEST_F (PanelLookTest, TheVersionIsDrawnInTheBoxThePicturesLeaveOut)
{
    openPanel();
    EXPECT_TRUE (versionBox.contains (widget<juce::Label> (*panel, "Version").getBounds()));

    auto image = snapshot();
    auto drawn = 0;

    for (int y = versionBox.getY(); y < versionBox.getBottom(); ++y)
        for (int x = versionBox.getX(); x < versionBox.getRight(); ++x)
            drawn += image.getPixelAt (x, y) != background ? 1 : 0;

    EXPECT_GT (drawn, 20) << "the version is not drawn";
}
