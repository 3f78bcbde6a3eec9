#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's own widgets, one of each kind a screen reader tells apart,
    in a window of one size.
*/
class GalleryWindow : public juce::DocumentWindow
{
public:
    explicit GalleryWindow (const juce::String& name);

    void closeButtonPressed() override;

private:
    class Widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GalleryWindow)
};
