#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's V3 look, drawn with a typeface of the metrics that the
    panel's fixed layout was made for; without it the information text can
    outgrow its box.
*/
class PanelLookAndFeel : public juce::LookAndFeel_V3
{
public:
    PanelLookAndFeel();

    static constexpr const char* typefaceName = "Liberation Sans";
};
