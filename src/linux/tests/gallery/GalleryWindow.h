#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The gallery's widgets in a window of the framework's. */
class GalleryWindow : public juce::DocumentWindow
{
public:
    explicit GalleryWindow (const juce::String& name);

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GalleryWindow)
};
