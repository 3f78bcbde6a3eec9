// The routing mode: which widgets show in each state, what reaches the
// amplifier at start-up and on every click on a mode button.

#include "testing/CaseTable.h"
#include "testing/PanelSpy.h"

namespace
{
using Heard = std::vector<std::string>;

// Mix 7, channel 1 at 3, channel 2 at 5, each set as a newly numbered parameter.
const Events stereoMixSet { "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 07" };

/** A panel started with mix 7, channel 1 at 3 and channel 2 at 5 in the stored mode. */
class RoutingModeTest : public WatchedPanelTest
{
protected:
    // The three levels differ, so a level that lands on the wrong slider or under the wrong
    // parameter number fails the comparison. Call this before the panel is built, as the start-up
    // tests expect these values in the first set sent.
    void storeLevels (const char* stereoMode)
    {
        storeSettings ({ { "StereoMode", stereoMode }, { "VolumeMix", "7" }, { "VolumeCh1", "3" }, { "VolumeCh2", "5" } });
    }

    // The widgets are watched after the panel has opened, and the events of start-up are dropped
    // at the end. A test therefore finds just the calls and messages that its own clicks cause.
    void openWithAmplifier (const char* stereoMode)
    {
        storeLevels (stereoMode);
        ports.names = { "TAMRIN" };
        openPanel();
        watchWidgets();
        ports.takeEvents();
    }

    // The value of slider2 is not compared, because that slider is hidden in this mode.
    void expectStereoMixShown()
    {
        EXPECT_TRUE (btnStereo().getToggleState());
        EXPECT_FALSE (btnSplit().getToggleState());
        EXPECT_EQ (visibleRoutingWidgets(), stereoMixWidgets);
        EXPECT_EQ (lblSlider1().getText(), "Sensitivity (dB)");
        EXPECT_EQ (slider1().getValue(), 7.0);
    }

    // Both modes share slider1: it stands at 7 for the mix in Stereo Mix and at 3 for channel 1
    // here, so its caption and value have to change together with the buttons.
    void expectSplitShown()
    {
        EXPECT_FALSE (btnStereo().getToggleState());
        EXPECT_TRUE (btnSplit().getToggleState());
        EXPECT_EQ (visibleRoutingWidgets(), splitWidgets);
        EXPECT_EQ (lblSlider1().getText(), "Sensitivity Ch1 (dB)");
        EXPECT_EQ (slider1().getValue(), 3.0);
        EXPECT_EQ (slider2().getValue(), 5.0);
    }
};

//==============================================================================
struct DisplayCase
{
    const char* name;
    const char* stereoMode;
    bool amplifierLeavesAfterStart; // then Refresh finds no port
    std::vector<std::string> visible;
    const char* caption;
    double slider1, slider2;
    Events events; // from start-up on
};

// Test listings show a row by its name.
void PrintTo (const DisplayCase& row, std::ostream* out) { *out << row.name; }

const DisplayCase displayCases[] = {
    // At construction the caption is the one the widget was built with and no value is set.
    { "NothingSelected", "1", false, noRoutingWidgets, "Sensitivity Ch1 (dB)", 0.0, 0.0, {} },
    { "StereoMix", "1", false, stereoMixWidgets, "Sensitivity (dB)", 7.0, 0.0, concat ({ "open TAMRIN" }, stereoMixSet) },
    { "Split", "0", false, splitWidgets, "Sensitivity Ch1 (dB)", 3.0, 5.0, concat ({ "open TAMRIN" }, splitAt3And5) },
    // Hiding leaves the caption and the values as the last mode had them.
    { "NothingSelectedAfterStereoMix", "1", true, noRoutingWidgets, "Sensitivity (dB)", 7.0, 0.0, concat (concat ({ "open TAMRIN" }, stereoMixSet), { "close TAMRIN" }) },
    { "NothingSelectedAfterSplit", "0", true, noRoutingWidgets, "Sensitivity Ch1 (dB)", 3.0, 5.0, concat (concat ({ "open TAMRIN" }, splitAt3And5), { "close TAMRIN" }) },
};

using DisplayStates = CaseTable<RoutingModeTest, DisplayCase>;
} // namespace

TEST_P (DisplayStates, ShowTheirWidgetsAndSendTheirSetWithoutCallingAnyListener)
{
    auto& row = GetParam();

    storeLevels (row.stereoMode);
    ports.names = { "Synth A" };

    // The amplifier is present at start if the row shows widgets or if it is to leave later. Just
    // NothingSelected starts without it; NothingSelectedAfterSplit also expects no widgets but
    // needs the port first.
    if (row.visible != noRoutingWidgets || row.amplifierLeavesAfterStart)
        ports.names.add ("TAMRIN");

    // Building and delivering are separate steps so that the listeners are in place before the
    // pending messages select the port. Otherwise the connection call expected below would be
    // missed.
    buildPanel();
    watchWidgets();
    deliverPendingMessages();

    // The number matches the port's place in the list counted from one: TAMRIN comes second after
    // Synth A, which gives 2. After the Refresh nothing is selected, which gives 0.
    auto expectedCalls = ports.names.contains ("TAMRIN") ? Heard { "amplifierConnectionChanged 2" } : Heard {};

    if (row.amplifierLeavesAfterStart)
    {
        // The port has to vanish from the names before the click, since Refresh is what makes the
        // panel notice.
        ports.names = { "Synth A" };
        click (btnRefresh());
        expectedCalls.push_back ("amplifierConnectionChanged 0");
    }

    // The device list's own notifications and nothing else: the panel's own
    // changes to buttons, sliders and caption call no listener.
    EXPECT_EQ (heard.take(), expectedCalls);
    EXPECT_EQ (visibleRoutingWidgets(), row.visible);
    EXPECT_EQ (lblSlider1().getText(), row.caption);
    EXPECT_EQ (lblSlider2().getText(), "Sensitivity Ch2 (dB)");
    EXPECT_EQ (slider1().getValue(), row.slider1);
    EXPECT_EQ (slider2().getValue(), row.slider2);
    EXPECT_EQ (ports.takeEvents(), row.events);
}

INSTANTIATE_TEST_SUITE_P (RoutingMode,
                          DisplayStates,
                          ::testing::ValuesIn (displayCases),
                          ByRowName());

//==============================================================================
namespace
{
struct StoredModeCase
{
    const char* name;
    const char* stereoMode;
    bool stereoOn, splitOn, storedMode;
    Events firstBytes;
};

// Test listings show a row by its name.
void PrintTo (const StoredModeCase& row, std::ostream* out) { *out << row.name; }

const StoredModeCase storedModeCases[] = {
    { "StereoMix", "1", true, false, true, stereoMixSet },
    { "Split", "0", false, true, false, splitAt3And5 },
};

using StartUp = CaseTable<RoutingModeTest, StoredModeCase>;
} // namespace

TEST_P (StartUp, SwitchesOnTheStoredModeAndSendsItOnlyOnceThePortOpens)
{
    auto& row = GetParam();

    storeLevels (row.stereoMode);
    ports.names = { "Synth A", "TAMRIN" };
    buildPanel();
    watchWidgets();

    // Built, not yet delivered: the mode button is on, nothing shows, nothing is open.
    EXPECT_EQ (btnStereo().getToggleState(), row.stereoOn);
    EXPECT_EQ (btnSplit().getToggleState(), row.splitOn);
    EXPECT_EQ (probe().stereoMode(), row.storedMode);
    EXPECT_EQ (visibleRoutingWidgets(), noRoutingWidgets);
    EXPECT_TRUE (ports.events.empty());

    // Opening the port waits for this delivery, and the set follows the open in the same run.
    deliverPendingMessages();

    EXPECT_EQ (heard.take(), Heard { "amplifierConnectionChanged 2" });
    EXPECT_EQ (ports.takeEvents(), concat ({ "open TAMRIN" }, row.firstBytes));
    // Checked a second time because connecting must not change the mode that was set at
    // construction.
    EXPECT_EQ (btnStereo().getToggleState(), row.stereoOn);
    EXPECT_EQ (btnSplit().getToggleState(), row.splitOn);
    EXPECT_EQ (probe().stereoMode(), row.storedMode);
}

INSTANTIATE_TEST_SUITE_P (RoutingMode,
                          StartUp,
                          ::testing::ValuesIn (storedModeCases),
                          ByRowName());

//==============================================================================
TEST_F (RoutingModeTest, StereoMixToSplitSendsTheSplitSetTwice)
{
    openWithAmplifier ("1");

    click (btnSplit());

    // The framework switches the other button off first, with a notification.
    EXPECT_EQ (heard.take(), (Heard { "buttonClicked btnStereo", "buttonClicked btnSplit" }));
    EXPECT_EQ (ports.takeEvents(), concat (splitAt3And5, splitAt3And5));
    EXPECT_FALSE (probe().stereoMode());
    expectSplitShown();
}

TEST_F (RoutingModeTest, SplitToStereoMixSendsTheSplitSetThenTheStereoMixSet)
{
    openWithAmplifier ("0");

    click (btnStereo());

    EXPECT_EQ (heard.take(), (Heard { "buttonClicked btnSplit", "buttonClicked btnStereo" }));
    EXPECT_EQ (ports.takeEvents(), concat (splitAt3And5, stereoMixSet));
    EXPECT_TRUE (probe().stereoMode());
    expectStereoMixShown();
}

TEST_F (RoutingModeTest, AClickOnTheButtonAlreadyOnSendsTheSetAgain)
{
    openWithAmplifier ("1");

    click (btnStereo());

    EXPECT_EQ (heard.take(), Heard { "buttonClicked btnStereo" });
    EXPECT_EQ (ports.takeEvents(), stereoMixSet);
    EXPECT_TRUE (probe().stereoMode());
    expectStereoMixShown();

    click (btnSplit());
    ports.takeEvents();
    heard.take();

    click (btnSplit());

    EXPECT_EQ (heard.take(), Heard { "buttonClicked btnSplit" });
    EXPECT_EQ (ports.takeEvents(), splitAt3And5);
    EXPECT_FALSE (probe().stereoMode());
    expectSplitShown();
}

TEST_F (RoutingModeTest, EachModeKeepsItsOwnLevels)
{
    ports.names = { "TAMRIN" };
    openPanel();
    ports.takeEvents();

    // The user sets mix 7, then channel 1 at 3 and channel 2 at 5.
    slider1().setValue (7.0, juce::sendNotificationSync);
    click (btnSplit());
    slider1().setValue (3.0, juce::sendNotificationSync);
    slider2().setValue (5.0, juce::sendNotificationSync);
    ports.takeEvents();

    click (btnStereo());

    expectStereoMixShown();
    EXPECT_EQ (ports.takeEvents(), concat (splitAt3And5, stereoMixSet));

    click (btnSplit());

    expectSplitShown();
    EXPECT_EQ (ports.takeEvents(), concat (splitAt3And5, splitAt3And5));

    EXPECT_EQ (probe().volumeMix(), 7);
    EXPECT_EQ (probe().volumeChannel1(), 3);
    EXPECT_EQ (probe().volumeChannel2(), 5);
}

TEST_F (RoutingModeTest, TheListOnlyAppearsWithAPortAndThenShowsTheStoredMode)
{
    storeLevels ("0");
    ports.names = { "Synth A" };
    openPanel();

    EXPECT_EQ (visibleRoutingWidgets(), noRoutingWidgets);
    EXPECT_TRUE (ports.events.empty());

    choose (1);

    expectSplitShown();
    EXPECT_EQ (ports.takeEvents(), concat ({ "open Synth A" }, splitAt3And5));
}
