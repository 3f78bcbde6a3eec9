#pragma once

#include "amplifier/AmplifierLink.h"
#include "panel/PanelKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

/** The one content component of the main window: the amplifier's port, the
    routing mode and the recording sensitivity.

    A view of the amplifier: the widgets turn the user's gestures into calls
    on the AmplifierLink and show what it holds, whoever changed it.
*/
class ConfigPanel : public juce::Component
    , public juce::Button::Listener
    , public juce::Slider::Listener
    , public juce::ComboBox::Listener
    , private AmplifierLink::Listener
{
public:
    explicit ConfigPanel (AmplifierLink& amplifier);
    ~ConfigPanel() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    // The logo at 1x and at 2x (twice as many pixels each way).
    static const char* vantrelLogo_png;
    static const int vantrelLogo_pngSize;
    static const char* vantrelLogo2x_png;
    static const int vantrelLogo2x_pngSize;

private:
    void amplifierRoutingChanged() override;
    void amplifierPortsListed() override;
    void amplifierConnectionChanged() override;

    /** The device list as the amplifier's link has it, with its selection. */
    void showPorts();

    /** Which routing widgets show, their captions and their values. */
    void showRouting();

    struct LevelSlider
    {
        juce::Slider* slider;
        juce::Label* caption;
    };

    static constexpr size_t levelSliderCount = 2;

    // A mode with more levels needs another slider, and a place for it in resized().
    static_assert (AmplifierParameters::mostLevelsOfAMode() <= levelSliderCount, "the panel has a place for two sliders");

    /** The sliders, which show the mode's levels in order, each with its caption above it. */
    std::array<LevelSlider, levelSliderCount> getLevelSliders() const;

    AmplifierLink& amplifier;

    std::unique_ptr<juce::TextButton> btnStereo;
    std::unique_ptr<juce::TextButton> btnSplit;
    std::unique_ptr<juce::Slider> slider1;
    std::unique_ptr<juce::Label> lblSlider1;
    std::unique_ptr<juce::Slider> slider2;
    std::unique_ptr<juce::Label> lblSlider2;
    std::unique_ptr<juce::ComboBox> cbDeviceSelect;
    std::unique_ptr<juce::Label> lblAmpSelect;
    std::unique_ptr<juce::TextEditor> txtInfobox;
    std::unique_ptr<juce::Label> lblVersion;
    std::unique_ptr<juce::TextButton> btnRefresh;

    /** The logo from the picture that has the detail for the scale g draws at, fitted into the box. */
    void drawLogo (juce::Graphics& g, juce::Rectangle<int> box);

    std::optional<juce::Image> logo1x, logo2x;

    std::unique_ptr<PanelKeyboard> keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigPanel)
};
