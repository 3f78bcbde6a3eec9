#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's own widgets, one of each kind a screen reader tells
    apart: a combo box with items, a radio pair, a toggle button, a slider
    with a label attached, an editable and a read-only text editor, a list.
*/
class GalleryWidgets : public juce::Component
    , private juce::ListBoxModel
{
public:
    GalleryWidgets();
    ~GalleryWidgets() override;

    void resized() override;

    juce::ComboBox colour;
    juce::TextButton small { "Small" }, large { "Large" };
    juce::ToggleButton wrap { "Wrap lines" };
    juce::Slider volume { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Label volumeLabel { {}, "Volume" };
    juce::TextEditor notes, summary;
    juce::ListBox fruit;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::String getNameForRow (int row) override;

    juce::StringArray fruits { "Apple", "Banana", "Cherry" };

    JUCE_DECLARE_NON_COPYABLE (GalleryWidgets)
};
