#include "ConfigPanel.h"

#include "protocol/AmplifierPort.h"
#include "protocol/NrpnWriter.h"
#include "settings/RoutingSettings.h"
#include "settings/SettingsFileGuard.h"

namespace
{
const unsigned char resource_ConfigPanel_vantrelLogo_png[] = {
#include "vantrelLogo_png.inc"
};

const char* const szVersion = "1.2";
const char* const szDeviceNameFragment = amplifierPortFragment;

const char* const szInformation =
    "This application allows the user to set the routing of the USB recorded signal between: \n"
    "\xc2\xb7 Stereo Mix - A mix of Channel 1 and Channel 2 with Stereo Reverb.\n"
    "\xc2\xb7 Split - Independent Channel 1 (Left) and Channel 2 (Right) with no reverb.\n"
    "Using this software, the sensitivity level of each option can be adjusted by up to 10dB "
    "to suit your connected recording device/software.";
} // namespace

const char* ConfigPanel::vantrelLogo_png = (const char*) resource_ConfigPanel_vantrelLogo_png;
const int ConfigPanel::vantrelLogo_pngSize = (int) sizeof (resource_ConfigPanel_vantrelLogo_png);

//==============================================================================
ConfigPanel::ConfigPanel (juce::ApplicationProperties& store, MidiPorts& ports)
    : appProperties (store)
    , midiPorts (ports)
{
    // Before the first read: broken bytes in the file must not reach the framework's parser.
    openUserSettings (appProperties);

    auto stored = readRouting (*appProperties.getUserSettings());
    nVolumeMix = stored.volumeMix;
    nVolumeChannel1 = stored.volumeChannel1;
    nVolumeChannel2 = stored.volumeChannel2;
    bStereoMode = stored.stereoMode;

    nLastNrpnMsb = -1;
    nLastNrpnLsb = 1;
    nMidiChannel = 0;

    btnStereo.reset (new juce::TextButton ("btnStereo"));
    addAndMakeVisible (btnStereo.get());
    btnStereo->setTooltip (TRANS ("Default Mode: Audio stream contains mix of inputs and effects."));
    btnStereo->setButtonText (TRANS ("Stereo Mix"));
    btnStereo->setConnectedEdges (juce::Button::ConnectedOnBottom);
    btnStereo->setRadioGroupId (1);
    btnStereo->addListener (this);
    btnStereo->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffe1e1e1));
    btnStereo->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff7cda8f));
    btnStereo->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff7c7c7c));
    btnStereo->setColour (juce::TextButton::textColourOnId, juce::Colours::black);

    btnSplit.reset (new juce::TextButton ("btnSplit"));
    addAndMakeVisible (btnSplit.get());
    btnSplit->setTooltip (TRANS ("Split mode to record both input channels dry without effects."));
    btnSplit->setButtonText (TRANS ("Split"));
    btnSplit->setConnectedEdges (juce::Button::ConnectedOnTop);
    btnSplit->setRadioGroupId (1);
    btnSplit->addListener (this);
    btnSplit->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffe1e1e1));
    btnSplit->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff7cda8f));
    btnSplit->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff7c7c7c));

    slider1.reset (new juce::Slider ("Slider1"));
    addAndMakeVisible (slider1.get());
    slider1->setTooltip (TRANS ("Adjust USB recording sensitivity 0..+10dB."));
    slider1->setRange (0.0, 10.0, 1.0);
    slider1->setSliderStyle (juce::Slider::LinearHorizontal);
    slider1->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    slider1->setColour (juce::Slider::thumbColourId, juce::Colours::grey);
    slider1->setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xafdadada));
    slider1->addListener (this);

    lblSlider1.reset (new juce::Label ("Sensitivity Ch1 (dB)", TRANS ("Sensitivity Ch1 (dB)")));
    addAndMakeVisible (lblSlider1.get());
    lblSlider1->setFont (juce::Font (15.0f, juce::Font::plain));
    lblSlider1->setJustificationType (juce::Justification::centredLeft);
    lblSlider1->setEditable (false, false, false);
    lblSlider1->setColour (juce::Label::textColourId, juce::Colours::white);
    lblSlider1->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    lblSlider1->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    slider2.reset (new juce::Slider ("Slider2"));
    addAndMakeVisible (slider2.get());
    slider2->setTooltip (TRANS ("Adjust USB recording sensitivity 0..+10dB."));
    slider2->setRange (0.0, 10.0, 1.0);
    slider2->setSliderStyle (juce::Slider::LinearHorizontal);
    slider2->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    slider2->setColour (juce::Slider::backgroundColourId, juce::Colour (0x001d1d1d));
    slider2->setColour (juce::Slider::thumbColourId, juce::Colours::grey);
    slider2->setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
    slider2->setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xafdadada));
    slider2->addListener (this);

    lblSlider2.reset (new juce::Label ("Sensitivity Ch2 (dB)", TRANS ("Sensitivity Ch2 (dB)")));
    addAndMakeVisible (lblSlider2.get());
    lblSlider2->setFont (juce::Font (15.0f, juce::Font::plain));
    lblSlider2->setJustificationType (juce::Justification::centredLeft);
    lblSlider2->setEditable (false, false, false);
    lblSlider2->setColour (juce::Label::textColourId, juce::Colours::white);
    lblSlider2->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    lblSlider2->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    cbDeviceSelect.reset (new juce::ComboBox ("Device Select"));
    addAndMakeVisible (cbDeviceSelect.get());
    cbDeviceSelect->setTooltip (TRANS ("List of available MIDI Output devices. If you connect your device after starting this application, please press Refresh."));
    cbDeviceSelect->setEditableText (false);
    cbDeviceSelect->setJustificationType (juce::Justification::centredLeft);
    cbDeviceSelect->setTextWhenNothingSelected (TRANS ("Please select..."));
    cbDeviceSelect->setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    cbDeviceSelect->addListener (this);

    lblAmpSelect.reset (new juce::Label ("AmpSelect", TRANS ("Device Connection:")));
    addAndMakeVisible (lblAmpSelect.get());
    lblAmpSelect->setFont (juce::Font (15.0f, juce::Font::plain));
    lblAmpSelect->setJustificationType (juce::Justification::centredLeft);
    lblAmpSelect->setEditable (false, false, false);
    lblAmpSelect->setColour (juce::Label::textColourId, juce::Colours::white);
    lblAmpSelect->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    lblAmpSelect->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    txtInfobox.reset (new juce::TextEditor ("Infobox", 0));
    addAndMakeVisible (txtInfobox.get());
    txtInfobox->setMultiLine (true, true);
    txtInfobox->setReturnKeyStartsNewLine (false);
    txtInfobox->setReadOnly (true);
    txtInfobox->setScrollbarsShown (false);
    txtInfobox->setCaretVisible (false);
    txtInfobox->setPopupMenuEnabled (false);
    txtInfobox->setColour (juce::TextEditor::textColourId, juce::Colour (0xff979797));
    txtInfobox->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
    txtInfobox->setColour (juce::CaretComponent::caretColourId, juce::Colour (0x00000000));
    txtInfobox->setText (juce::CharPointer_UTF8 (szInformation), true);

    lblVersion.reset (new juce::Label ("Version", TRANS ("V?.?")));
    addAndMakeVisible (lblVersion.get());
    lblVersion->setFont (juce::Font (15.0f, juce::Font::plain));
    lblVersion->setJustificationType (juce::Justification::centredRight);
    lblVersion->setEditable (false, false, false);
    lblVersion->setColour (juce::Label::textColourId, juce::Colour (0xff838383));
    lblVersion->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    lblVersion->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    btnRefresh.reset (new juce::TextButton ("Refresh"));
    addAndMakeVisible (btnRefresh.get());
    btnRefresh->setTooltip (TRANS ("Refresh list of available MIDI Output ports."));
    btnRefresh->setConnectedEdges (juce::Button::ConnectedOnLeft);
    btnRefresh->addListener (this);
    btnRefresh->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffe1e1e1));

    imgLogo = juce::ImageCache::getFromMemory (vantrelLogo_png, vantrelLogo_pngSize);

    setSize (600, 400);

    btnStereo->setClickingTogglesState (true);
    btnSplit->setClickingTogglesState (true);

    if (bStereoMode)
        btnStereo->setToggleState (true, juce::dontSendNotification);
    else
        btnSplit->setToggleState (true, juce::dontSendNotification);

    lblVersion->setText (juce::String ("V") + szVersion, juce::dontSendNotification);

    updateMode();
    refreshDevicelist();

    midiPorts.addListener (this);
}

//==============================================================================
void ConfigPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));

    g.setColour (juce::Colours::black);
    g.drawImageWithin (imgLogo,
                       44,
                       12,
                       524,
                       132,
                       juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                       false);

    g.setColour (juce::Colours::black);
    g.fillRect (20, 300, 532, 2);

    g.setColour (juce::Colour (0xffa7a7a7));
    g.fillRect (20, 302, 532, 2);
}

void ConfigPanel::resized()
{
    btnStereo->setBounds (72, 200, 120, 24);
    btnSplit->setBounds (72, 224, 120, 24);
    slider1->setBounds (232, 200, 288, 24);
    lblSlider1->setBounds (232, 176, 150, 24);
    slider2->setBounds (232, 256, 288, 24);
    lblSlider2->setBounds (232, 232, 150, 24);
    cbDeviceSelect->setBounds (232, 144, 216, 24);
    lblAmpSelect->setBounds (72, 144, 150, 24);
    txtInfobox->setBounds (24, 312, 520, 80);
    lblVersion->setBounds (512, 376, 47, 24);
    btnRefresh->setBounds (448, 144, 71, 24);
}

//==============================================================================
void ConfigPanel::refreshDevicelist()
{
    auto ports = midiPorts.getOutputs();

    pMidiOutput = nullptr;

    // Both the clearing and the selection notify asynchronously, so the one
    // comboBoxChanged that follows sees the final selection.
    showPorts (ports, juce::sendNotificationAsync);

    if (auto match = findAmplifierPort (ports, szDeviceNameFragment); match >= 0)
        cbDeviceSelect->setSelectedId (match + 1, juce::sendNotificationAsync);
}

void ConfigPanel::showPorts (const juce::Array<juce::MidiDeviceInfo>& ports, juce::NotificationType clearing)
{
    listedPorts = ports;
    cbDeviceSelect->clear (clearing);

    for (int i = 0; i < ports.size(); ++i)
        cbDeviceSelect->addItem (ports[i].name, i + 1);
}

void ConfigPanel::midiPortsChanged()
{
    auto ports = midiPorts.getOutputs();

    // Its items may name ports that are gone: it closes, and shows the new list when opened again.
    cbDeviceSelect->hidePopup();

    auto selected = listedPorts[cbDeviceSelect->getSelectedId() - 1].identifier;
    auto selectedNow = -1;

    for (int i = 0; i < ports.size() && selected.isNotEmpty(); ++i)
        if (ports[i].identifier == selected)
            selectedNow = i;

    // A port that has gone sends into nothing: close it at once.
    if (selectedNow < 0)
        pMidiOutput = nullptr;

    showPorts (ports, juce::dontSendNotification);

    auto match = findAmplifierPort (ports, szDeviceNameFragment);

    // The open port stays, wherever it is listed now, and hears nothing new.
    if (pMidiOutput != nullptr)
    {
        cbDeviceSelect->setSelectedId (selectedNow + 1, juce::dontSendNotification);
        return;
    }

    // With no port open the amplifier is taken as at start: the notification opens it and sends the full set.
    if (match >= 0)
    {
        cbDeviceSelect->setSelectedId (match + 1, juce::sendNotificationAsync);
        return;
    }

    if (selectedNow >= 0)
    {
        cbDeviceSelect->setSelectedId (selectedNow + 1, juce::dontSendNotification);
        return;
    }

    // The selected port is gone and no amplifier is there: nothing is selected, the routing widgets hide.
    updateMode();
}

void ConfigPanel::comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged)
{
    if (comboBoxThatHasChanged != cbDeviceSelect.get())
        return;

    pMidiOutput = nullptr;

    // The item opens the port it names, or none if that port has gone since the list was made.
    if (auto index = cbDeviceSelect->getSelectedId() - 1; juce::isPositiveAndBelow (index, listedPorts.size()))
        pMidiOutput = midiPorts.openOutput (listedPorts.getReference (index).identifier);

    updateMode();
}

void ConfigPanel::updateMode()
{
    if (cbDeviceSelect->getSelectedId() == 0)
    {
        btnStereo->setVisible (false);
        btnSplit->setVisible (false);
        lblSlider1->setVisible (false);
        slider1->setVisible (false);
        lblSlider2->setVisible (false);
        slider2->setVisible (false);
        return;
    }

    btnStereo->setVisible (true);
    btnSplit->setVisible (true);
    lblSlider1->setVisible (true);
    slider1->setVisible (true);

    if (btnStereo->getToggleState())
    {
        lblSlider1->setText (TRANS ("Sensitivity (dB)"), juce::dontSendNotification);
        lblSlider2->setVisible (false);
        slider2->setVisible (false);
        slider1->setValue ((double) nVolumeMix, juce::dontSendNotification);

        sendFullSet ({ true, nVolumeMix, nVolumeChannel1, nVolumeChannel2 });
    }
    else
    {
        lblSlider1->setText (TRANS ("Sensitivity Ch1 (dB)"), juce::dontSendNotification);
        lblSlider2->setVisible (true);
        slider2->setVisible (true);
        slider1->setValue ((double) nVolumeChannel1, juce::dontSendNotification);
        slider2->setValue ((double) nVolumeChannel2, juce::dontSendNotification);

        sendFullSet ({ false, nVolumeMix, nVolumeChannel1, nVolumeChannel2 });
    }
}

void ConfigPanel::buttonClicked (juce::Button* buttonThatWasClicked)
{
    // A mode switch arrives twice: first for the button going off, then for the one going on.
    if (buttonThatWasClicked == btnStereo.get())
    {
        bStereoMode = true;
        updateMode();
    }
    else if (buttonThatWasClicked == btnSplit.get())
    {
        bStereoMode = false;
        updateMode();
    }
    else if (buttonThatWasClicked == btnRefresh.get())
    {
        refreshDevicelist();
    }
}

void ConfigPanel::sliderValueChanged (juce::Slider* sliderThatWasMoved)
{
    if (sliderThatWasMoved == slider1.get())
    {
        auto stereoMix = btnStereo->getToggleState();
        auto level = (int) slider1->getValue();

        if (stereoMix)
        {
            nVolumeMix = level;
            sendNRPN (AmplifierParameters::msb, AmplifierParameters::mixLevel, AmplifierParameters::levelAsDataByte (level));
        }
        else
        {
            nVolumeChannel1 = level;
            sendNRPN (AmplifierParameters::msb, AmplifierParameters::channel1Level, AmplifierParameters::levelAsDataByte (level));
        }
    }
    else if (sliderThatWasMoved == slider2.get())
    {
        auto level = (int) slider2->getValue();
        nVolumeChannel2 = level;
        sendNRPN (AmplifierParameters::msb, AmplifierParameters::channel2Level, AmplifierParameters::levelAsDataByte (level));
    }
}

void ConfigPanel::sendNRPN (unsigned char msb, unsigned char lsb, unsigned char value)
{
    if (pMidiOutput == nullptr)
        return;

    NrpnWriter (nMidiChannel, nLastNrpnMsb, nLastNrpnLsb).write (*pMidiOutput, msb, lsb, value);
}

void ConfigPanel::sendFullSet (const Routing& routing)
{
    for (auto& parameter : AmplifierParameters::fullSetOf (routing))
        sendNRPN (parameter.msb, parameter.lsb, parameter.value);
}

//==============================================================================
ConfigPanel::~ConfigPanel()
{
    pMidiOutput = nullptr;
    midiPorts.removeListener (this);

    writeRouting (*appProperties.getUserSettings(), { bStereoMode, nVolumeMix, nVolumeChannel1, nVolumeChannel2 });

    btnStereo = nullptr;
    btnSplit = nullptr;
    slider1 = nullptr;
    lblSlider1 = nullptr;
    slider2 = nullptr;
    lblSlider2 = nullptr;
    cbDeviceSelect = nullptr;
    lblAmpSelect = nullptr;
    txtInfobox = nullptr;
    lblVersion = nullptr;
    btnRefresh = nullptr;
}
