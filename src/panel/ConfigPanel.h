#pragma once

#include "midi/MidiPorts.h"
#include "protocol/AmplifierParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The one content component of the main window: the amplifier's port, the
    routing mode and the recording sensitivity.

    Every change is sent to the amplifier at once as NRPN writes; the mode and
    the levels are read from the settings store at construction and written
    back at destruction. Where the system announces its ports, the panel follows
    the amplifier as it comes and goes.
*/
class ConfigPanel : public juce::Component
    , public juce::Button::Listener
    , public juce::Slider::Listener
    , public juce::ComboBox::Listener
    , private MidiPorts::Listener
{
public:
    ConfigPanel (juce::ApplicationProperties& store, MidiPorts& ports);
    ~ConfigPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** Shows the widgets of the mode in effect and sends the mode and its levels. */
    void updateMode();

    /** Lists the output ports again and selects the amplifier's, if present. */
    void refreshDevicelist();

    /** Lists the output ports again, keeping the open port while it exists; with
        none open, connects to the amplifier's if it has appeared.
    */
    void midiPortsChanged() override;

    /** Writes one parameter to the open port; the number is left out when it was the last one sent. */
    void sendNRPN (unsigned char msb, unsigned char lsb, unsigned char value);

    static const char* vantrelLogo_png;
    static const int vantrelLogo_pngSize;

private:
    /** Fills the device list with these ports, nothing selected. */
    void showPorts (const juce::Array<juce::MidiDeviceInfo>& ports, juce::NotificationType clearing);

    /** Sends the mode's parameter, then the levels of that mode. */
    void sendFullSet (const Routing& routing);

    juce::ApplicationProperties& appProperties;
    MidiPorts& midiPorts;
    std::unique_ptr<MidiOutputPort> pMidiOutput;

    // The ports as the device list shows them: item id - 1 is the index here.
    juce::Array<juce::MidiDeviceInfo> listedPorts;

    int nMidiChannel = 0;
    bool bStereoMode = true;
    int nLastNrpnMsb = -1;
    int nLastNrpnLsb = 1;
    int nVolumeMix = 0;
    int nVolumeChannel1 = 0;
    int nVolumeChannel2 = 0;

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

    juce::Image imgLogo;

    friend class ConfigPanelProbe; // lets the tests read the members that are saved

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigPanel)
};
