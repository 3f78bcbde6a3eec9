#include "testing/PanelHarness.h"

// The panel's layout is fixed; the typeface decides whether the information
// text stays inside its 520 x 80 box or loses its last line.
TEST_F (PanelTest, InformationTextFitsItsBox)
{
    openPanel();
    auto& infobox = widget<juce::TextEditor> (*panel, "Infobox");

    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (14.0f))->getName(),
               PanelLookAndFeel::typefaceName)
        << "install fonts-liberation2";

    auto bottomOfText = infobox.getTopIndent() + infobox.getTextHeight();
    EXPECT_LE (bottomOfText, infobox.getHeight())
        << "the text needs " << bottomOfText << " of the box's " << infobox.getHeight() << " pixels";
}
