/*
 * Describes as plain data how the panel's widgets should look and behave, for PanelWidgetsTest.cpp
 * to compare with the real ones. Each row of panelWidgets ties a component name to its class,
 * text, tooltip, place, properties and colours. The class entry carries a factory, so that the
 * test can find out which colours a fresh widget sets by itself and tell them from those the panel
 * adds. The order of the rows counts too: it is compared with the order of the panel's children.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

// The test compares type with typeid of the real widget, which is an exact match: a widget of a
// class derived from juce::TextButton would not pass as textButton. The reference member can be
// copied into a row but makes the struct impossible to assign.
struct WidgetClass
{
    const std::type_info& type;
    const char* name;
    std::unique_ptr<juce::Component> (*createFresh)(); // one as the framework makes it, for comparison
};

// Returns the base class pointer whatever the widget type, so that every instantiation fits the
// one function pointer type in WidgetClass. The caller owns the new component.
template<typename WidgetType>
std::unique_ptr<juce::Component> createFresh()
{
    return std::make_unique<WidgetType>();
}

// These entries must stay above panelWidgets, whose initializer copies them into its rows.
inline const WidgetClass textButton { typeid (juce::TextButton), "juce::TextButton", createFresh<juce::TextButton> };
inline const WidgetClass slider { typeid (juce::Slider), "juce::Slider", createFresh<juce::Slider> };
inline const WidgetClass label { typeid (juce::Label), "juce::Label", createFresh<juce::Label> };
inline const WidgetClass comboBox { typeid (juce::ComboBox), "juce::ComboBox", createFresh<juce::ComboBox> };
inline const WidgetClass textEditor { typeid (juce::TextEditor), "juce::TextEditor", createFresh<juce::TextEditor> };

/** A colour id and the ARGB the widget holds for it; notSet leaves the id to the look and feel. */
struct WidgetColour
{
    int id;
    const char* idName;
    // An empty value and a transparent colour are different expectations. With 0x00000000 the id
    // must be set on the widget and hold that colour, as for the caret of the information box;
    // with notSet the id must not be set on the widget at all, as for textColourOnId of btnSplit.
    std::optional<juce::uint32> argb;
};

inline constexpr std::nullopt_t notSet = std::nullopt;

// A row is found by componentName, so names must be unique among the panel's children: the lookup
// stops at the first match. The remaining columns are compared one by one, and a mismatch in one
// does not keep the others from being checked.
struct WidgetRow
{
    const char* componentName;
    WidgetClass widgetClass;
    // What a user would read on the widget, not the raw value: a slider row holds the text of its
    // text box, and the device list its placeholder.
    const char* visibleText;
    const char* tooltip;
    // Position within the panel as x, y, width, height. The numbers carry the layout: btnStereo
    // starts at y 200 and is 24 high, so it ends at 224, just where btnSplit begins and their
    // connected edges meet. The version label starts at 512, 376 and covers a corner of the
    // information box, which reaches to 544, 392.
    juce::Rectangle<int> bounds;
    // Compared as one string, so wording, order and commas must match what the describe functions
    // produce, down to the character.
    const char* properties;
    // The order within the list is free, as the test sorts the ids before comparing. Leaving an id
    // out is a statement as well: apart from what the class sets by itself, an id that is set on
    // the widget but missing here fails the test.
    std::vector<WidgetColour> colours;
};

/** Four lines joined by single line feeds; lines 2 and 3 begin with U+00B7 MIDDLE DOT and a space,
    line 1 ends with a space.
*/
inline const char* const informationText =
    "This application allows the user to set the routing of the USB recorded signal between: \n"
    "\xc2\xb7 Stereo Mix - A mix of Channel 1 and Channel 2 with Stereo Reverb.\n"
    "\xc2\xb7 Split - Independent Channel 1 (Left) and Channel 2 (Right) with no reverb.\n"
    "Using this software, the sensitivity level of each option can be adjusted by up to 10dB to suit your connected recording device/software.";

// Shared by both slider rows, so that the two expectations cannot drift apart.
inline const char* const sensitivityTooltip = "Adjust USB recording sensitivity 0..+10dB.";

/** The eleven widgets in creation order, as the user meets them once the panel is
    built with no port selected: the sliders' text boxes show their value 0, the
    device list its text for nothing selected. The properties column is the
    wording of describeProperties() in PanelWidgetsTest.cpp.
*/
// clang-format off
inline const std::vector<WidgetRow> panelWidgets {
    { "btnStereo", textButton, "Stereo Mix",
      "Default Mode: Audio stream contains mix of inputs and effects.",
      { 72, 200, 120, 24 },
      "connected on bottom, radio group 1, clicking toggles state",
      { { juce::TextButton::buttonColourId,   "buttonColourId",   0xffe1e1e1 },
        { juce::TextButton::buttonOnColourId, "buttonOnColourId", 0xff7cda8f },
        { juce::TextButton::textColourOffId,  "textColourOffId",  0xff7c7c7c },
        { juce::TextButton::textColourOnId,   "textColourOnId",   0xff000000 } } },

    { "btnSplit", textButton, "Split",
      "Split mode to record both input channels dry without effects.",
      { 72, 224, 120, 24 },
      "connected on top, radio group 1, clicking toggles state",
      { { juce::TextButton::buttonColourId,   "buttonColourId",   0xffe1e1e1 },
        { juce::TextButton::buttonOnColourId, "buttonOnColourId", 0xff7cda8f },
        { juce::TextButton::textColourOffId,  "textColourOffId",  0xff7c7c7c },
        { juce::TextButton::textColourOnId,   "textColourOnId",   notSet } } },

    { "Slider1", slider, "0",
      sensitivityTooltip,
      { 232, 200, 288, 24 },
      "range 0..10 step 1, LinearHorizontal, text box left, editable, 80 x 20",
      { { juce::Slider::backgroundColourId,       "backgroundColourId",       notSet },
        { juce::Slider::thumbColourId,            "thumbColourId",            0xff808080 },
        { juce::Slider::textBoxTextColourId,      "textBoxTextColourId",      notSet },
        { juce::Slider::textBoxHighlightColourId, "textBoxHighlightColourId", 0xafdadada } } },

    { "Sensitivity Ch1 (dB)", label, "Sensitivity Ch1 (dB)",
      "",
      { 232, 176, 150, 24 },
      "font 15 plain, centredLeft, no editing on single or double click, loss of focus keeps changes",
      { { juce::Label::textColourId,            "Label::textColourId",            0xffffffff },
        { juce::TextEditor::textColourId,       "TextEditor::textColourId",       0xff000000 },
        { juce::TextEditor::backgroundColourId, "TextEditor::backgroundColourId", 0x00000000 } } },

    { "Slider2", slider, "0",
      sensitivityTooltip,
      { 232, 256, 288, 24 },
      "range 0..10 step 1, LinearHorizontal, text box left, editable, 80 x 20",
      { { juce::Slider::backgroundColourId,       "backgroundColourId",       0x001d1d1d },
        { juce::Slider::thumbColourId,            "thumbColourId",            0xff808080 },
        { juce::Slider::textBoxTextColourId,      "textBoxTextColourId",      0xff000000 },
        { juce::Slider::textBoxHighlightColourId, "textBoxHighlightColourId", 0xafdadada } } },

    { "Sensitivity Ch2 (dB)", label, "Sensitivity Ch2 (dB)",
      "",
      { 232, 232, 150, 24 },
      "font 15 plain, centredLeft, no editing on single or double click, loss of focus keeps changes",
      { { juce::Label::textColourId,            "Label::textColourId",            0xffffffff },
        { juce::TextEditor::textColourId,       "TextEditor::textColourId",       0xff000000 },
        { juce::TextEditor::backgroundColourId, "TextEditor::backgroundColourId", 0x00000000 } } },

    { "Device Select", comboBox, "Please select...",
      "List of available MIDI Output devices. If you connect your device after starting this application, please press Refresh.",
      { 232, 144, 216, 24 },
      "text not editable, centredLeft, nothing selected \"Please select...\", no choices \"(no choices)\"",
      {} },

    { "AmpSelect", label, "Device Connection:",
      "",
      { 72, 144, 150, 24 },
      "font 15 plain, centredLeft, no editing on single or double click, loss of focus keeps changes",
      { { juce::Label::textColourId,            "Label::textColourId",            0xffffffff },
        { juce::TextEditor::textColourId,       "TextEditor::textColourId",       0xff000000 },
        { juce::TextEditor::backgroundColourId, "TextEditor::backgroundColourId", 0x00000000 } } },

    { "Infobox", textEditor, informationText,
      "",
      { 24, 312, 520, 80 },
      "multi-line, word wrap, return key does not start a new line, read-only, no scrollbars, "
      "no caret, no popup menu, no password character, font 14 plain",
      { { juce::TextEditor::textColourId,       "TextEditor::textColourId",       0xff979797 },
        { juce::TextEditor::backgroundColourId, "TextEditor::backgroundColourId", 0x00ffffff },
        { juce::CaretComponent::caretColourId,  "CaretComponent::caretColourId",  0x00000000 } } },

    { "Version", label, "V1.2",
      "",
      { 512, 376, 47, 24 },
      "font 15 plain, centredRight, no editing on single or double click, loss of focus keeps changes",
      { { juce::Label::textColourId,            "Label::textColourId",            0xff838383 },
        { juce::TextEditor::textColourId,       "TextEditor::textColourId",       0xff000000 },
        { juce::TextEditor::backgroundColourId, "TextEditor::backgroundColourId", 0x00000000 } } },

    { "Refresh", textButton, "Refresh",
      "Refresh list of available MIDI Output ports.",
      { 448, 144, 71, 24 },
      "connected on left, no radio group, clicking does not toggle",
      { { juce::TextButton::buttonColourId, "buttonColourId", 0xffe1e1e1 } } },
};
// clang-format on
