/*
 * Builds and runs the panel on which the user picks the amplifier's MIDI port, its recording mode
 * and its levels. Control goes out and state comes back: the widgets' callbacks hand the user's
 * choice to the AmplifierLink, and the link's listener calls make showPorts() and showRouting()
 * read its state and set the widgets. Those two set them without notification, so that a state the
 * link reports is not sent to it as a new choice. The constructor makes the widgets before
 * anything that reaches them and registers with the link last; the destructor leaves the link
 * first. The logo is separate: compiled-in PNG data, picked by the display's scale.
 */
#include "ConfigPanel.h"

#include "PngPicture.h"
#include "TamrinVersion.h"
#include "linux/accessibility/AccessibleCaption.h"

namespace
{
const unsigned char resource_ConfigPanel_vantrelLogo_png[] = {
#include "vantrelLogo_png.inc"
};

// The same logo at twice the density, for displays scaled above 1.5.
const unsigned char resource_ConfigPanel_vantrelLogo2x_png[] = {
#include "vantrelLogo2x_png.inc"
};

// The mode names and the limit come from AmplifierParameters, so the text follows a change made
// there. It is put together from pieces and does not go through the translation.
juce::String informationText()
{
    using namespace AmplifierParameters;

    // A middle dot, U+00B7, is two bytes in UTF-8. The explicit CharPointer_UTF8 is needed because
    // a juce::String made from a plain char pointer expects ASCII.
    const juce::String item (juce::CharPointer_UTF8 ("\xc2\xb7 "));

    juce::String text ("This application allows the user to set the routing of the USB recorded signal between: \n");
    text << item << stereoMixMode.name << " - A mix of Channel 1 and Channel 2 with Stereo Reverb.\n";
    text << item << splitMode.name << " - Independent Channel 1 (Left) and Channel 2 (Right) with no reverb.\n";
    text << "Using this software, the sensitivity level of each option can be adjusted by up to " << maxLevel << "dB ";
    text << "to suit your connected recording device/software.";
    return text;
}
} // namespace

// The sizes are taken here, where the arrays' full types are known: from the pointers alone sizeof
// would give the size of a pointer.
const char* ConfigPanel::vantrelLogo_png = (const char*) resource_ConfigPanel_vantrelLogo_png;
const int ConfigPanel::vantrelLogo_pngSize = (int) sizeof (resource_ConfigPanel_vantrelLogo_png);
const char* ConfigPanel::vantrelLogo2x_png = (const char*) resource_ConfigPanel_vantrelLogo2x_png;
const int ConfigPanel::vantrelLogo2x_pngSize = (int) sizeof (resource_ConfigPanel_vantrelLogo2x_png);

//==============================================================================
namespace
{
// The connected edges are the sides that touch a neighbour, so the pair is drawn as one block: the
// upper button connects at its bottom, the lower at its top.
void styleModeButton (juce::TextButton& button, const juce::String& text, const juce::String& tooltip, int connectedEdges)
{
    button.setTooltip (tooltip);
    button.setButtonText (text);
    button.setConnectedEdges (connectedEdges);
    // A radio group works among children of the same parent: turning one button on turns the other
    // off. Both mode buttons therefore need this id and have to stay direct children of the panel.
    button.setRadioGroupId (1);
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffe1e1e1));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff7cda8f));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff7c7c7c));
}

void styleSlider (juce::Slider& slider)
{
    using namespace AmplifierParameters;

    slider.setTooltip ("Adjust USB recording sensitivity " + juce::String (minLevel) + "..+" + juce::String (maxLevel) + "dB.");
    // The step of 1.0 keeps the values whole, so the cast to int in sliderValueChanged() drops no
    // fraction.
    slider.setRange ((double) minLevel, (double) maxLevel, 1.0);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::grey);
    slider.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xafdadada));
}

/** Tells a screen reader of a change the widget was given without a
    notification, which it then does not announce itself.
*/
void announce (juce::Component& widget, juce::AccessibilityEvent event)
{
    // A widget has no handler while it is in no window, as when the constructor first fills the
    // panel. There is then no reader to tell, and the event is dropped.
    if (auto* handler = widget.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (event);
}

/** The slider's text box is part of it: a screen reader reads and sets the slider's value itself. */
void keepTextBoxFromReaders (juce::Slider& slider)
{
    // Reaches the children that exist at the time of the call, so it comes after styleSlider(),
    // which sets up the text box.
    for (auto* part : slider.getChildren())
        part->setAccessible (false);
}

void styleCaption (juce::Label& label, juce::Justification justification, juce::Colour colour)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, colour);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}
} // namespace

// The link has to outlive the panel, as the destructor still calls it. The order of the steps
// matters: widgets, focus order and captions, keyboard, size, first state, and listening at the
// end.
ConfigPanel::ConfigPanel (AmplifierLink& link)
    : amplifier (link)
{
    btnStereo.reset (new juce::TextButton ("btnStereo"));
    addAndMakeVisible (btnStereo.get());
    styleModeButton (*btnStereo, juce::translate (AmplifierParameters::stereoMixMode.name), TRANS ("Default Mode: Audio stream contains mix of inputs and effects."), juce::Button::ConnectedOnBottom);
    btnStereo->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    btnStereo->addListener (this);

    btnSplit.reset (new juce::TextButton ("btnSplit"));
    addAndMakeVisible (btnSplit.get());
    styleModeButton (*btnSplit, juce::translate (AmplifierParameters::splitMode.name), juce::String (AmplifierParameters::splitMode.name) + " mode to record both input channels dry without effects.", juce::Button::ConnectedOnTop);
    btnSplit->addListener (this);

    slider1.reset (new juce::Slider ("Slider1"));
    addAndMakeVisible (slider1.get());
    styleSlider (*slider1);
    slider1->addListener (this);

    // The untranslated caption serves as the component's name and the translated one as its text.
    // showRouting() replaces the text with the caption of the current mode's level.
    auto& channel1 = AmplifierParameters::parameterOf (AmplifierLink::Level::channel1).caption;
    lblSlider1.reset (new juce::Label (channel1, juce::translate (channel1)));
    addAndMakeVisible (lblSlider1.get());
    styleCaption (*lblSlider1, juce::Justification::centredLeft, juce::Colours::white);

    slider2.reset (new juce::Slider ("Slider2"));
    addAndMakeVisible (slider2.get());
    styleSlider (*slider2);
    slider2->setColour (juce::Slider::backgroundColourId, juce::Colour (0x001d1d1d));
    slider2->setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
    slider2->addListener (this);

    auto& channel2 = AmplifierParameters::parameterOf (AmplifierLink::Level::channel2).caption;
    lblSlider2.reset (new juce::Label (channel2, juce::translate (channel2)));
    addAndMakeVisible (lblSlider2.get());
    styleCaption (*lblSlider2, juce::Justification::centredLeft, juce::Colours::white);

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
    styleCaption (*lblAmpSelect, juce::Justification::centredLeft, juce::Colours::white);

    txtInfobox.reset (new juce::TextEditor ("Infobox", 0));
    addAndMakeVisible (txtInfobox.get());
    txtInfobox->setMultiLine (true, true);
    txtInfobox->setReturnKeyStartsNewLine (false);
    txtInfobox->setReadOnly (true);
    txtInfobox->setScrollbarsShown (false);
    txtInfobox->setCaretVisible (false);
    txtInfobox->setPopupMenuEnabled (false);
    // Set before the text is: a TextEditor gives this colour to text added from then on, not to
    // what it already holds.
    txtInfobox->setColour (juce::TextEditor::textColourId, juce::Colour (0xff979797));
    txtInfobox->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
    txtInfobox->setColour (juce::CaretComponent::caretColourId, juce::Colour (0x00000000));
    txtInfobox->setText (informationText(), true);

    lblVersion.reset (new juce::Label ("Version", juce::String ("V") + tamrinVersion));
    addAndMakeVisible (lblVersion.get());
    styleCaption (*lblVersion, juce::Justification::centredRight, juce::Colour (0xff838383));

    btnRefresh.reset (new juce::TextButton ("Refresh"));
    addAndMakeVisible (btnRefresh.get());
    btnRefresh->setTooltip (TRANS ("Refresh list of available MIDI Output ports."));
    btnRefresh->setConnectedEdges (juce::Button::ConnectedOnLeft);
    btnRefresh->addListener (this);
    btnRefresh->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffe1e1e1));

    // The order in which the framework's traversers, the keyboard's and a screen reader's,
    // go through the panel: each caption before what it names, the mode pair before the levels.
    int order = 0;

    // Counting starts at 1, because an explicit order of 0 means that none is set. A new widget
    // needs a place in this list to be reached in its turn.
    for (auto* c : std::initializer_list<juce::Component*> { lblAmpSelect.get(), cbDeviceSelect.get(), btnRefresh.get(), btnStereo.get(), btnSplit.get(), lblSlider1.get(), slider1.get(), lblSlider2.get(), slider2.get(), txtInfobox.get(), lblVersion.get() })
        c->setExplicitFocusOrder (++order);

    // A screen reader hears each control by its caption.
    AccessibleCaption::set (*cbDeviceSelect, *lblAmpSelect);
    AccessibleCaption::set (*slider1, *lblSlider1);
    AccessibleCaption::set (*slider2, *lblSlider2);
    keepTextBoxFromReaders (*slider1);
    keepTextBoxFromReaders (*slider2);

    // Given the controls themselves, so they have to exist by now, and the destructor drops it
    // before them.
    keyboard = std::make_unique<PanelKeyboard> (*this, PanelKeyboard::Controls { *cbDeviceSelect, *btnRefresh, *btnStereo, *btnSplit, *slider1, *slider2 });

    // Calls resized() at once, which uses the widgets without a null check: it has to stay below
    // their creation.
    setSize (600, 400);

    // Shows what the link already knows, since it may have listed ports or chosen one before this
    // panel began to listen.
    showPorts();
    showRouting();

    amplifier.addListener (this);
}

//==============================================================================
void ConfigPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));

    // An image is drawn with the opacity of the current colour. Black is opaque here and does not
    // tint the logo.
    g.setColour (juce::Colours::black);
    drawLogo (g, { 44, 12, 524, 132 });

    g.setColour (juce::Colours::black);
    // Together with the lighter bar below it this makes a ridge four units high: dark at 300 and
    // 301, light at 302 and 303.
    g.fillRect (20, 300, 532, 2);

    g.setColour (juce::Colour (0xffa7a7a7));
    g.fillRect (20, 302, 532, 2);
}

void ConfigPanel::paintOverChildren (juce::Graphics& g)
{
    // Drawn here and not in paint(), as the children would cover a mark painted before them.
    keyboard->paintFocusMark (g);
}

bool ConfigPanel::keyPressed (const juce::KeyPress& key)
{
    // The result says whether the key was used; one that was not goes on to the parent component.
    return keyboard->keyPressed (key);
}

std::unique_ptr<juce::ComponentTraverser> ConfigPanel::createKeyboardFocusTraverser()
{
    return keyboard->createTraverser();
}

// Picks a picture by scale, fits it into the box in panel units, then shifts it by less than a
// pixel onto the pixel grid. Both pictures are kept once decoded, so a window moved between
// displays of different scales does not decode them again.
void ConfigPanel::drawLogo (juce::Graphics& g, juce::Rectangle<int> box)
{
    // The picture with a pixel for each one drawn, or the nearest above: up to 1.5x the
    // 1x picture, which 1.5x draws at its own size; above, the 2x one.
    auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A scale of 1.25 or 1.5 takes the 1x picture, 1.75 or 2 the 2x one.
    auto density = scale > 1.5f ? 2 : 1;
    auto& logo = density == 1 ? logo1x : logo2x;

    // Decoded when first drawn, so that the window shows without waiting for it.
    if (! logo.has_value())
        logo = density == 1 ? decodePngPicture (vantrelLogo_png, (size_t) vantrelLogo_pngSize)
                            : decodePngPicture (vantrelLogo2x_png, (size_t) vantrelLogo2x_pngSize);

    // An invalid image still counts as a value in the cache, so a failed decoding is not repeated
    // at the next paint; the panel just shows no logo.
    if (! logo->isValid())
        return;

    // A picture of density 2 has two pixels to each unit of the panel.
    auto size = logo->getBounds().toFloat() / (float) density;
    // Centred in the box and made smaller if it does not fit, but not enlarged, which would blur
    // it.
    auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    // Pixels become panel units first, then the fit is applied. The other way round, the fit's
    // offset would be halved too at density 2.
    auto transform = juce::AffineTransform::scale (1.0f / (float) density).followedBy (placement.getTransformToFit (size, box.toFloat()));

    // At a fractional scale the window's own edge can put the panel between two pixels:
    // the picture's corner goes on a whole one, so that it is not blurred across two.
    auto inWindow = getTopLevelComponent()->getLocalPoint (this, juce::Point<float> (transform.getTranslationX(), transform.getTranslationY()));
    // For example, a corner at 44.25 in the window at scale 1.25 falls on pixel 55.3125 and is
    // rounded to 55. The shift is -0.3125 pixels, or -0.25 units, which puts the corner at 44, and
    // 44 * 1.25 is 55.
    auto onScreen = inWindow * scale;
    auto whole = juce::Point<float> (std::round (onScreen.x), std::round (onScreen.y));

    // The transform works in panel units, so the shift found in pixels is divided by the scale
    // again.
    g.drawImageTransformed (*logo, transform.translated ((whole - onScreen) / scale), false);
}

// Fixed places for the 600 by 400 panel; its actual size is not read. Neighbours meet exactly: the
// mode buttons at y 224, the port list and Refresh at x 448. The version label overlaps the info
// box's corner and lies in front because it was added later.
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
void ConfigPanel::buttonClicked (juce::Button* buttonThatWasClicked)
{
    // A mode switch arrives twice: first for the button going off, then for the one going on.
    if (buttonThatWasClicked == btnStereo.get() || buttonThatWasClicked == btnSplit.get())
        amplifier.setMode (btnStereo->getToggleState());
    else if (buttonThatWasClicked == btnRefresh.get())
        amplifier.refresh();
}

// A slider has no fixed level: its position in getLevelSliders() picks the level at the same
// position in the current mode's list. The mode comes from the link, as showRouting() takes it, so
// both use the same pairing.
void ConfigPanel::sliderValueChanged (juce::Slider* sliderThatWasMoved)
{
    auto levels = AmplifierParameters::levelsOf (amplifier.getRouting().stereoMode);
    auto sliders = getLevelSliders();

    // Both bounds are checked, as a mode may have fewer levels than there are sliders; a slider
    // beyond them sets nothing.
    for (size_t i = 0; i < levels.size() && i < sliders.size(); ++i)
        if (sliderThatWasMoved == sliders[i].slider)
            amplifier.setLevel (levels[i]->level, (int) sliderThatWasMoved->getValue());
}

void ConfigPanel::comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged)
{
    // Item ids are the port's index plus one, because a ComboBox keeps 0 for no selection. The
    // third port has id 3 and gives index 2; no selection gives -1.
    if (comboBoxThatHasChanged == cbDeviceSelect.get())
        amplifier.choosePort (cbDeviceSelect->getSelectedId() - 1);
}

//==============================================================================
void ConfigPanel::amplifierRoutingChanged()
{
    showRouting();
}

void ConfigPanel::amplifierPortsListed()
{
    // Its items may name ports that are gone: it closes, and shows the new list when opened again.
    cbDeviceSelect->hidePopup();
    showPorts();
}

void ConfigPanel::amplifierConnectionChanged()
{
    // A connection change can alter both the selected port and whether one is chosen at all, which
    // decides if the routing controls are visible.
    showPorts();
    showRouting();
}

// Brings the list and its selection in line with the link. The text is remembered before the list
// is cleared, so that the end can tell whether the user sees a different one.
void ConfigPanel::showPorts()
{
    auto& ports = amplifier.getListedPorts();
    auto shownBefore = cbDeviceSelect->getText();
    auto listed = cbDeviceSelect->getNumItems() == ports.size();

    // Compares names in order and stops at the first difference, so the same ports in another
    // order count as a new list.
    for (int i = 0; i < ports.size() && listed; ++i)
        listed = cbDeviceSelect->getItemText (i) == ports.getReference (i).name;

    if (! listed)
    {
        cbDeviceSelect->clear (juce::dontSendNotification);

        for (int i = 0; i < ports.size(); ++i)
            cbDeviceSelect->addItem (ports.getReference (i).name, i + 1);
    }

    // With no port selected the index is -1 and the id 0, which clears the selection. A
    // notification here would lead through comboBoxChanged() to choosePort() for a port the link
    // itself reported.
    cbDeviceSelect->setSelectedId (amplifier.getSelectedPort() + 1, juce::dontSendNotification);

    if (cbDeviceSelect->getText() != shownBefore)
        announce (*cbDeviceSelect, juce::AccessibilityEvent::valueChanged);
}

void ConfigPanel::showRouting()
{
    // The mode is shown on the buttons even while they are hidden, so they are right as soon as a
    // port is chosen.
    auto& routing = amplifier.getRouting();
    auto stereoMix = routing.stereoMode;
    auto shown = amplifier.isPortChosen();

    // The other button of the radio pair goes off with it.
    (stereoMix ? btnStereo : btnSplit)->setToggleState (true, juce::dontSendNotification);

    btnStereo->setVisible (shown);
    btnSplit->setVisible (shown);

    // A slider for each of the mode's levels, in order.
    auto levels = AmplifierParameters::levelsOf (stereoMix);
    auto sliders = getLevelSliders();

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        // With no port chosen both sliders are hidden; in a mode with one level, the second one
        // is.
        auto showsLevel = shown && i < levels.size();
        sliders[i].caption->setVisible (showsLevel);
        sliders[i].slider->setVisible (showsLevel);

        // Hidden, they keep what they last showed.
        if (! showsLevel)
            continue;

        auto captionBefore = sliders[i].caption->getText();
        auto levelBefore = sliders[i].slider->getValue();

        sliders[i].caption->setText (juce::translate (levels[i]->caption), juce::dontSendNotification);
        // The level's field is a pointer to a member, and -> binds tighter than .*, so this reads
        // that member of the routing. Without a notification, sliderValueChanged() does not send
        // the value back to the link.
        sliders[i].slider->setValue ((double) (routing.*levels[i]->field), juce::dontSendNotification);

        // Whoever changed them: a drag announces itself, a mode switch or the session bus does not.
        if (sliders[i].caption->getText() != captionBefore)
            announce (*sliders[i].caption, juce::AccessibilityEvent::titleChanged);

        // After a drag the slider already holds the new value, so nothing differs here and the
        // change is not told twice.
        if (sliders[i].slider->getValue() != levelBefore)
            announce (*sliders[i].slider, juce::AccessibilityEvent::valueChanged);
    }
}

// The order sets which level each slider gets: the first pair shows the mode's first level. The
// pointers do not own the widgets and are valid as long as the panel holds them.
std::array<ConfigPanel::LevelSlider, ConfigPanel::levelSliderCount> ConfigPanel::getLevelSliders() const
{
    return { { { slider1.get(), lblSlider1.get() }, { slider2.get(), lblSlider2.get() } } };
}

//==============================================================================
ConfigPanel::~ConfigPanel()
{
    // First of all, so that no call from the link reaches a panel whose widgets are already gone.
    amplifier.removeListener (this);
    keyboard = nullptr;

    // The panel owns its widgets through these pointers; a component that is deleted takes itself
    // out of its parent, so they need no removing beforehand.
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
