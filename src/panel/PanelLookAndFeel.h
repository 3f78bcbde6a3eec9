#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <optional>

/** The framework's V3 look, drawn with a typeface of the metrics that the
    panel's fixed layout was made for; without it the information text can
    outgrow its box.

    The typeface is read from its file when text is first measured or drawn,
    so that nothing about fonts is prepared before the window shows.
*/
class PanelLookAndFeel : public juce::LookAndFeel_V3
{
public:
    PanelLookAndFeel() = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    static constexpr const char* typefaceName = "Liberation Sans";

    /** Where Debian's fonts-liberation2 keeps the typeface's files; elsewhere it is found by name. */
    static constexpr const char* typefaceFolder = "/usr/share/fonts/truetype/liberation2";

private:
    // By style: 1 bold, 2 italic.
    std::map<int, juce::Typeface::Ptr> typefaces;
    std::optional<bool> installedElsewhere;
};
