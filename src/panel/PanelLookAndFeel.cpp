#include "PanelLookAndFeel.h"

PanelLookAndFeel::PanelLookAndFeel()
{
    // A missing typeface would draw no text at all, so it is asked for only when installed.
    if (juce::Font::findAllTypefaceNames().contains (typefaceName))
        setDefaultSansSerifTypefaceName (typefaceName);
}
