// What the panel says beyond what its pictures show (PanelLookTest): the
// information text to the byte, the tooltips a pointer resting on a control
// shows, and what the user may type into.

#include "testing/PanelHarness.h"

TEST_F (PanelTest, InformationTextIsExactToTheByte)
{
    openPanel();
    auto text = widget<juce::TextEditor> (*panel, "Infobox").getText();

    // Lines 2 and 3 begin with U+00B7 MIDDLE DOT and a space; line 1 ends with a space.
    const std::vector<std::string> expectedLines {
        "This application allows the user to set the routing of the USB recorded signal between: ",
        "\xc2\xb7 Stereo Mix - A mix of Channel 1 and Channel 2 with Stereo Reverb.",
        "\xc2\xb7 Split - Independent Channel 1 (Left) and Channel 2 (Right) with no reverb.",
        "Using this software, the sensitivity level of each option can be adjusted by up to 10dB to suit your connected recording device/software.",
    };

    std::vector<std::string> lines;

    for (auto& line : juce::StringArray::fromTokens (text, "\n", ""))
        lines.push_back (line.toStdString());

    EXPECT_EQ (lines, expectedLines) << "lines split at line feeds";
    EXPECT_EQ (text.length(), 371) << "characters";
    EXPECT_EQ (text.getNumBytesAsUTF8(), 373u) << "bytes in UTF-8";
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_FALSE (text.endsWithChar ('\n'));
}

TEST_F (PanelTest, EachControlHasItsTooltipAndNothingElseHasOne)
{
    ports.names = { "TAMRIN" };
    openPanel();

    const std::map<std::string, std::string> tooltips {
        { "btnStereo", "Default Mode: Audio stream contains mix of inputs and effects." },
        { "btnSplit", "Split mode to record both input channels dry without effects." },
        { "Slider1", "Adjust USB recording sensitivity 0..+10dB." },
        { "Slider2", "Adjust USB recording sensitivity 0..+10dB." },
        { "Device Select", "List of available MIDI Output devices. If you connect your device after starting this application, please press Refresh." },
        { "Refresh", "Refresh list of available MIDI Output ports." },
    };

    std::map<std::string, std::string> shown;

    for (auto* child : panel->getChildren())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child); client != nullptr && client->getTooltip().isNotEmpty())
            shown[child->getName().toStdString()] = client->getTooltip().toStdString();

    EXPECT_EQ (shown, tooltips);
}

// Only the sliders' text boxes take typing: the captions, the version and the information text are read.
TEST_F (PanelTest, OnlyTheSlidersTextBoxesCanBeTypedInto)
{
    ports.names = { "TAMRIN" };
    openPanel();

    std::vector<std::string> typedInto;

    for (auto* child : panel->getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && (label->isEditableOnSingleClick() || label->isEditableOnDoubleClick()))
            typedInto.push_back (child->getName().toStdString());
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && ! editor->isReadOnly())
            typedInto.push_back (child->getName().toStdString());
        if (auto* list = dynamic_cast<juce::ComboBox*> (child); list != nullptr && list->isTextEditable())
            typedInto.push_back (child->getName().toStdString());
        if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->isTextBoxEditable())
            typedInto.push_back (child->getName().toStdString());
    }

    EXPECT_EQ (typedInto, (std::vector<std::string> { "Slider1", "Slider2" }));
}
