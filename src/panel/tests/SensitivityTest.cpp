// The sensitivity sliders: which level a move changes, what it sends, and
// how a level that a slider cannot show is kept and sent.

#include "testing/CaseTable.h"
#include "testing/HeadlessWindow.h"
#include "testing/PanelSpy.h"

namespace
{
using Heard = std::vector<std::string>;

struct Levels
{
    int mix, channel1, channel2;
    bool operator== (const Levels& o) const { return mix == o.mix && channel1 == o.channel1 && channel2 == o.channel2; }
};

std::ostream& operator<< (std::ostream& out, const Levels& l)
{
    return out << "{ mix " << l.mix << ", ch1 " << l.channel1 << ", ch2 " << l.channel2 << " }";
}

class SensitivityTest : public WatchedPanelTest
{
protected:
    void openWithAmplifier (const char* stereoMode)
    {
        storeSettings ({ { "StereoMode", stereoMode }, { "VolumeMix", "7" }, { "VolumeCh1", "3" }, { "VolumeCh2", "5" } });
        ports.names = { "TAMRIN" };
        openPanel();
        watchWidgets();
        ports.takeEvents();
    }

    Levels levels() { return { probe().volumeMix(), probe().volumeChannel1(), probe().volumeChannel2() }; }

    /** The user types into the slider's own text box and presses return: the
        keys go in through the window, to the editor that has the focus.
    */
    void typeIntoTextBox (juce::Slider& slider, const juce::String& text)
    {
        juce::Label* box = nullptr;

        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;

        ASSERT_NE (box, nullptr);

        HeadlessWindow window (*panel);
        box->showEditor();

        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (editor->hasKeyboardFocus (false));

        for (auto character : text)
            EXPECT_TRUE (window.press (juce::KeyPress (character, 0, character)));

        EXPECT_TRUE (window.press (juce::KeyPress (juce::KeyPress::returnKey)));
        deliverPendingMessages();
    }
};
} // namespace

TEST_F (SensitivityTest, InStereoMixTheFirstSliderSetsOnlyTheMixLevel)
{
    openWithAmplifier ("1");

    // The Stereo Mix set ended with number (1, 9): the move sends CC 6 alone.
    slider1().setValue (4.0, juce::sendNotificationSync);

    EXPECT_EQ (levels(), (Levels { 4, 3, 5 }));
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 06 04" }));
    EXPECT_FALSE (slider2().isVisible());
}

TEST_F (SensitivityTest, InSplitEachSliderSetsItsOwnChannel)
{
    openWithAmplifier ("0");

    slider1().setValue (4.0, juce::sendNotificationSync);

    EXPECT_EQ (levels(), (Levels { 7, 4, 5 }));
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 63 01", "B0 62 0A", "B0 06 04" }));

    slider2().setValue (9.0, juce::sendNotificationSync);

    EXPECT_EQ (levels(), (Levels { 7, 4, 9 }));
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 63 01", "B0 62 0B", "B0 06 09" }));

    slider2().setValue (0.0, juce::sendNotificationSync);

    EXPECT_EQ (levels(), (Levels { 7, 4, 0 }));
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 06 00" }));
}

TEST_F (SensitivityTest, ADragSendsTheNumberOnceThenOneValuePerChange)
{
    openWithAmplifier ("0");

    // Values a drag passes through; 2.3 snaps to 2, which is no change.
    for (auto value : { 4.0, 5.0, 6.0, 6.0, 2.0, 2.3, 0.0 })
        slider1().setValue (value, juce::sendNotificationSync);

    EXPECT_EQ (heard.take(),
               (Heard { "sliderValueChanged Slider1 4",
                        "sliderValueChanged Slider1 5",
                        "sliderValueChanged Slider1 6",
                        "sliderValueChanged Slider1 2",
                        "sliderValueChanged Slider1 0" }));
    EXPECT_EQ (ports.takeEvents(),
               (Events { "B0 63 01", "B0 62 0A", "B0 06 04", "B0 06 05", "B0 06 06", "B0 06 02", "B0 06 00" }));
    EXPECT_EQ (levels(), (Levels { 7, 0, 5 }));
}

TEST_F (SensitivityTest, AValueTypedIntoTheTextBoxIsSetAndSent)
{
    openWithAmplifier ("1");

    typeIntoTextBox (slider1(), "9");

    EXPECT_EQ (slider1().getValue(), 9.0);
    EXPECT_EQ (levels(), (Levels { 9, 3, 5 }));
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 06 09" }));

    // Out of range: the slider limits what is typed.
    typeIntoTextBox (slider1(), "25");

    EXPECT_EQ (slider1().getValue(), 10.0);
    EXPECT_EQ (levels(), (Levels { 10, 3, 5 }));
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 06 0A" }));
}

//==============================================================================
namespace
{
// A level from a hand-edited settings file: the slider shows it limited to
// 0..10, the member keeps it, and it is sent limited to a data byte.
struct StoredLevelCase
{
    const char* name;
    const char* stored;
    double shown;
    const char* dataByte;
};

// Test listings show a row by its name.
void PrintTo (const StoredLevelCase& row, std::ostream* out) { *out << row.name; }

const StoredLevelCase storedLevelCases[] = {
    { "Fifteen", "15", 10.0, "B0 06 0F" },
    { "MinusThree", "-3", 0.0, "B0 06 00" },
    { "MinusOne", "-1", 0.0, "B0 06 00" },
    { "OneHundredTwentySeven", "127", 10.0, "B0 06 7F" },
    { "OneHundredTwentyEight", "128", 10.0, "B0 06 7F" },
    { "TwoHundred", "200", 10.0, "B0 06 7F" },
    { "TwoHundredFiftySix", "256", 10.0, "B0 06 7F" },
    { "MinusOneHundredTwentyNine", "-129", 0.0, "B0 06 00" },
    // The limits of what the store reads: a panel is built from any of them.
    { "IntsLargest", "2147483647", 10.0, "B0 06 7F" },
    { "IntsSmallest", "-2147483648", 0.0, "B0 06 00" },
};

using StoredLevels = CaseTable<SensitivityTest, StoredLevelCase>;

/** Every data byte of every message is below 0x80. */
void expectDataBytesOnly (const Events& events)
{
    for (auto& e : events)
    {
        if (! RecordingMidiPorts::isMessage (e))
            continue;

        auto bytes = juce::StringArray::fromTokens (juce::String (e), " ", "");
        ASSERT_EQ (bytes.size(), 3) << e;
        EXPECT_EQ (bytes[0], "B0") << e;
        EXPECT_LT (bytes[1].getHexValue32(), 0x80) << e;
        EXPECT_LT (bytes[2].getHexValue32(), 0x80) << e;
    }
}
} // namespace

TEST_P (StoredLevels, AreShownLimitedKeptAndSentAsADataByte)
{
    auto& row = GetParam();

    storeSettings ({ { "StereoMode", "0" }, { "VolumeMix", row.stored }, { "VolumeCh1", row.stored }, { "VolumeCh2", row.stored } });
    ports.names = { "TAMRIN" };
    openPanel();
    auto stored = juce::String (row.stored).getIntValue();

    // Split first, then Stereo Mix: all three levels are shown and sent.
    EXPECT_EQ (slider1().getValue(), row.shown);
    EXPECT_EQ (slider2().getValue(), row.shown);

    click (btnStereo());

    EXPECT_EQ (slider1().getValue(), row.shown);
    EXPECT_EQ (levels(), (Levels { stored, stored, stored }));

    expectDataBytesOnly (ports.events);
    EXPECT_EQ (ports.takeMessages(),
               (Events { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", row.dataByte, "B0 63 01", "B0 62 0B", row.dataByte,
                         // the click: the Split set once more, then Stereo Mix
                         "B0 63 01",
                         "B0 62 08",
                         "B0 06 01",
                         "B0 63 01",
                         "B0 62 0A",
                         row.dataByte,
                         "B0 63 01",
                         "B0 62 0B",
                         row.dataByte,
                         "B0 63 01",
                         "B0 62 08",
                         "B0 06 00",
                         "B0 63 01",
                         "B0 62 09",
                         row.dataByte }));
}

INSTANTIATE_TEST_SUITE_P (Sensitivity,
                          StoredLevels,
                          ::testing::ValuesIn (storedLevelCases),
                          ByRowName());

TEST_F (SensitivityTest, AStoredLevelOutOfRangeIsKeptUntilTheUserMovesItsSlider)
{
    storeSettings ({ { "StereoMode", "0" }, { "VolumeMix", "15" }, { "VolumeCh1", "-3" }, { "VolumeCh2", "15" } });
    ports.names = { "TAMRIN" };
    openPanel();
    ports.takeEvents();

    ASSERT_EQ (slider1().getValue(), 0.0);
    ASSERT_EQ (slider2().getValue(), 10.0);

    // Channel 1 is moved and replaced; channel 2 and the mix are not touched.
    slider1().setValue (2.0, juce::sendNotificationSync);

    EXPECT_EQ (levels(), (Levels { 15, 2, 15 }));
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 63 01", "B0 62 0A", "B0 06 02" }));

    // Split again: channel 2 goes out as stored.
    click (btnSplit());

    EXPECT_EQ (ports.takeEvents(),
               (Events { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 02", "B0 63 01", "B0 62 0B", "B0 06 0F" }));

    // The stored values go back to the file as they were, the moved one as moved.
    closePanel();
    auto saved = juce::parseXML (home.getSettingsFile());
    ASSERT_NE (saved, nullptr);

    std::map<juce::String, juce::String> values;

    for (auto* value : saved->getChildWithTagNameIterator ("VALUE"))
        values[value->getStringAttribute ("name")] = value->getStringAttribute ("val");

    EXPECT_EQ (values["VolumeMix"], "15");
    EXPECT_EQ (values["VolumeCh1"], "2");
    EXPECT_EQ (values["VolumeCh2"], "15");
}
