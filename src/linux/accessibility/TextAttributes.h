#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How a component's text is drawn, in AT-SPI's names for text attributes
    (family-name, size, weight, fg-color, bg-color, language, wrap-mode and
    the rest a reader asks for), colours as 16-bit "red,green,blue". The
    text of one component is drawn in one style: these hold for all of it.
*/
namespace TextAttributes
{
/** All of them, for a text editor, a label or a list's shown text. */
juce::StringPairArray of (juce::Component& component);

/** The language of the user's locale as a reader names it ("en-gb", "c"). */
juce::String language();
} // namespace TextAttributes
