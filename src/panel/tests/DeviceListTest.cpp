// The device list: which port is chosen by itself, when it is opened and
// closed, and what the one asynchronous notification of a refresh brings.

#include "testing/CaseTable.h"
#include "testing/PanelSpy.h"

namespace
{
//==============================================================================
struct RefreshCase
{
    const char* name;
    PortNames portsBefore; // listed at start-up
    // The listing that Refresh finds: it may have lost the matching port or gained one since
    // start-up.
    PortNames portsAtRefresh;
    std::vector<std::string> heard; // listener calls after the click on Refresh
    Events events;                  // on the ports, from the click on
    // The combo box's item ID after the refresh: the port's place in the list counted from 1, or 0
    // for no selection.
    int selectedId;
    std::vector<std::string> visible;
};

// Test listings show a row by its name.
void PrintTo (const RefreshCase& row, std::ostream* out) { *out << row.name; }

// The rows cross two questions: was a port selected before, and does a name match afterwards? A
// matching port that was already open is still closed and opened again, then sent the whole
// routing. With no selection before or after, nothing has changed, so no call is expected at all.
const RefreshCase refreshCases[] = {
    { "ItemSelectedNameMatches",
      { "Synth A", "Tamrin MIDI 1" },
      { "Synth A", "Tamrin MIDI 1" },
      { "amplifierConnectionChanged 2" },
      concat ({ "close Tamrin MIDI 1", "open Tamrin MIDI 1" }, stereoMixAtZero),
      2,
      stereoMixWidgets },
    { "ItemSelectedNoNameMatches",
      { "Synth A", "Tamrin MIDI 1" },
      { "Synth A" },
      { "amplifierConnectionChanged 0" },
      { "close Tamrin MIDI 1" },
      0,
      noRoutingWidgets },
    { "NothingSelectedNameMatches",
      { "Synth A" },
      { "Synth A", "TAMRIN" },
      { "amplifierConnectionChanged 2" },
      concat ({ "open TAMRIN" }, stereoMixAtZero),
      2,
      stereoMixWidgets },
    { "NothingSelectedNoNameMatches",
      { "Synth A" },
      { "Synth A", "Synth B" },
      {},
      {},
      0,
      noRoutingWidgets },
};

using RefreshTable = CaseTable<WatchedPanelTest, RefreshCase>;
} // namespace

// Each row compares the whole list of calls, so a second notification, or one sent with an
// intermediate selection, fails the test.
TEST_P (RefreshTable, OneNotificationAtMostSeeingTheFinalSelection)
{
    auto& row = GetParam();

    ports.names = toStringArray (row.portsBefore);
    openPanel();
    // Watching starts after the panel has opened, so the start-up notification does not count
    // among the calls of the refresh.
    watchWidgets();
    // Discards what start-up sent; otherwise the first row would begin with an extra opening of
    // its port.
    ports.takeEvents();

    ports.names = toStringArray (row.portsAtRefresh);
    click (btnRefresh());

    EXPECT_EQ (heard.take(), row.heard);
    EXPECT_EQ (ports.takeEvents(), row.events);
    EXPECT_EQ (cbDeviceSelect().getSelectedId(), row.selectedId);
    EXPECT_EQ (visibleRoutingWidgets(), row.visible);
    // Counts ports still held open. An old port left open beside the new one would give 2 here,
    // even if the selection looked right.
    EXPECT_EQ (ports.openPorts, row.selectedId != 0 ? 1 : 0);

    // Nothing more is pending.
    deliverPendingMessages();
    // The click has already delivered the refresh's notification, so a call heard now would be a
    // second one.
    EXPECT_TRUE (heard.take().empty());
    EXPECT_TRUE (ports.events.empty());
}

INSTANTIATE_TEST_SUITE_P (DeviceList,
                          RefreshTable,
                          ::testing::ValuesIn (refreshCases),
                          ByRowName());

//==============================================================================
namespace
{
// One start-up listing and the port that should be chosen from it.
struct FragmentCase
{
    const char* name;
    PortNames ports;
    // Counted from 1, with 0 for none: in WholeName the third port gives 3.
    int selectedId;
    Events openings;
};

// Test listings show a row by its name.
void PrintTo (const FragmentCase& row, std::ostream* out) { *out << row.name; }

// The match ignores case and may lie anywhere in the name, but the letters must be contiguous:
// "usb tamrin port" matches, while "TAM RIN" and "T-A-M-R-I-N" do not. With two matches the
// earlier place in the list decides, so "TAMRIN One" gets ID 2 and "tamrin two" is never opened.
const FragmentCase fragmentCases[] = {
    { "UpperCaseAtTheStart", { "Synth A", "TAMRIN MIDI 1" }, 2, { "open TAMRIN MIDI 1" } },
    { "LowerCaseInTheMiddle", { "usb tamrin port" }, 1, { "open usb tamrin port" } },
    { "MixedCaseAtTheEnd", { "Midi Through Port-0", "Vantrel TaMrIn" }, 2, { "open Vantrel TaMrIn" } },
    { "WholeName", { "Synth A", "Synth B", "Tamrin" }, 3, { "open Tamrin" } },
    { "AbsentFromTheOnlyPort", { "Vantrel Amp MIDI 1" }, 0, {} },
    { "AlmostTheFragment", { "TAMRI", "TAM RIN", "AMRIN", "T-A-M-R-I-N" }, 0, {} },
    { "NoPortsAtAll", {}, 0, {} },
    { "TwoMatchesTheFirstWins", { "Synth A", "TAMRIN One", "tamrin two" }, 2, { "open TAMRIN One" } },
};

using FragmentTable = CaseTable<WatchedPanelTest, FragmentCase>;
} // namespace

TEST_P (FragmentTable, StartUpChoosesTheFirstNameHoldingTheFragment)
{
    auto& row = GetParam();

    ports.names = toStringArray (row.ports);
    // Builds the panel without delivering messages, so that the state before the first
    // notification can be checked.
    buildPanel();
    // Must come before the delivery below, or the start-up call would be missed.
    watchWidgets();

    // The port opens only once the message loop delivers the notification.
    EXPECT_TRUE (ports.events.empty());
    deliverPendingMessages();

    // A fatal failure inside a helper ends only the helper; the macro ends this test too, before
    // the checks that rely on the list's contents.
    ASSERT_NO_FATAL_FAILURE (expectListed (row.ports));

    auto& list = cbDeviceSelect();
    EXPECT_EQ (list.getSelectedId(), row.selectedId);
    // A start-up without a match is silent: no call with 0 is expected, since the panel had no
    // selection to lose.
    EXPECT_EQ (heard.take(), row.selectedId != 0 ? std::vector<std::string> { "amplifierConnectionChanged " + std::to_string (row.selectedId) } : std::vector<std::string> {});
    EXPECT_EQ (openings(), row.openings);

    if (row.selectedId == 0)
    {
        EXPECT_EQ (list.getText(), "");
        EXPECT_TRUE (ports.events.empty());
        EXPECT_EQ (visibleRoutingWidgets(), noRoutingWidgets);
    }
    else
    {
        // IDs start at 1 and the vector at 0, so ID 3 is compared with the name at index 2.
        EXPECT_EQ (list.getText(), row.ports[(size_t) row.selectedId - 1]);
        EXPECT_EQ (visibleRoutingWidgets(), stereoMixWidgets);
    }
}

INSTANTIATE_TEST_SUITE_P (DeviceList,
                          FragmentTable,
                          ::testing::ValuesIn (fragmentCases),
                          ByRowName());

//==============================================================================
TEST_F (WatchedPanelTest, RefreshClosesAtOnceAndReopensOnlyAfterItHasReturned)
{
    // Stored before the panel is opened, so that the link starts in Split with levels 3 and 5.
    // Values other than the defaults show that the reopened port gets the levels in effect and not
    // zeros.
    storeSettings ({ { "StereoMode", "0" }, { "VolumeCh1", "3" }, { "VolumeCh2", "5" } });
    ports.names = { "Synth A", "TAMRIN" };
    openPanel();
    watchWidgets();
    ports.takeEvents();

    // Called on the link and not through the button, because click() also delivers messages and
    // would hide the stage between closing and reopening.
    link->refresh();

    // The port is closed inside the call itself, while the listeners hear nothing until the
    // message loop runs.
    EXPECT_EQ (ports.takeEvents(), (Events { "close TAMRIN" }));
    EXPECT_FALSE (probe().portOpen());
    EXPECT_TRUE (heard.take().empty());

    deliverPendingMessages();

    EXPECT_EQ (heard.take(), (std::vector<std::string> { "amplifierConnectionChanged 2" }));
    EXPECT_EQ (ports.takeEvents(),
               concat ({ "open TAMRIN" }, splitAt3And5));
    EXPECT_EQ (ports.openPorts, 1);
    EXPECT_EQ (visibleRoutingWidgets(), splitWidgets);
}

TEST_F (WatchedPanelTest, RefreshAfterTheUserChoseAnotherPortGoesBackToTheAmplifier)
{
    ports.names = { "Synth A", "TAMRIN" };
    openPanel();
    watchWidgets();
    ports.takeEvents();

    // A user's choice is heard twice: first from the combo box, then from the link once it has
    // acted on it.
    choose (1);

    EXPECT_EQ (heard.take(), (std::vector<std::string> { "comboBoxChanged 1", "amplifierConnectionChanged 1" }));
    EXPECT_EQ (ports.takeEvents(), concat ({ "close TAMRIN", "open Synth A" }, stereoMixAtZero));

    click (btnRefresh());

    // There is no comboBoxChanged here: a selection made by the refresh does not come back as a
    // user's choice, which would open the port a second time.
    EXPECT_EQ (heard.take(), (std::vector<std::string> { "amplifierConnectionChanged 2" }));
    // Synth A is still listed, yet the refresh leaves it, because it selects by name and does not
    // keep the user's choice.
    EXPECT_EQ (ports.takeEvents(), concat ({ "close Synth A", "open TAMRIN" }, stereoMixAtZero));
    EXPECT_EQ (cbDeviceSelect().getText(), "TAMRIN");
}

TEST_F (WatchedPanelTest, RefreshAfterTheUserChoseAPortWithNoAmplifierLosesTheSelection)
{
    ports.names = { "Synth A", "Synth B" };
    openPanel();
    watchWidgets();

    choose (2);

    EXPECT_EQ (heard.take(), (std::vector<std::string> { "comboBoxChanged 2", "amplifierConnectionChanged 2" }));
    EXPECT_EQ (ports.takeEvents(), concat ({ "open Synth B" }, stereoMixAtZero));
    EXPECT_EQ (visibleRoutingWidgets(), stereoMixWidgets);

    click (btnRefresh());

    // Synth B is still there, but no name matches, so the selection falls to 0 and its port closes
    // with none opened in its place.
    EXPECT_EQ (heard.take(), (std::vector<std::string> { "amplifierConnectionChanged 0" }));
    EXPECT_EQ (ports.takeEvents(), (Events { "close Synth B" }));
    EXPECT_EQ (cbDeviceSelect().getSelectedId(), 0);
    EXPECT_EQ (cbDeviceSelect().getText(), "");
    EXPECT_EQ (ports.openPorts, 0);
    EXPECT_FALSE (probe().portOpen());
    EXPECT_EQ (visibleRoutingWidgets(), noRoutingWidgets);
}

TEST_F (WatchedPanelTest, ChoosingTheSelectedItemAgainChangesNothing)
{
    ports.names = { "Synth A", "TAMRIN" };
    openPanel();
    watchWidgets();
    ports.takeEvents();

    // ID 2 is already selected, so not even comboBoxChanged is expected. Reopening the port would
    // send the whole routing again for nothing.
    choose (2);

    EXPECT_TRUE (heard.take().empty());
    EXPECT_TRUE (ports.events.empty());
    EXPECT_TRUE (probe().portOpen());
    EXPECT_EQ (ports.openPorts, 1);
}

TEST_F (WatchedPanelTest, APortThatFailsToOpenKeepsTheSelectionAndSendsNothing)
{
    ports.names = { "Synth A", "TAMRIN" };
    // The port is listed but refuses to open, so selection and connection can be told apart.
    ports.refusing = { "TAMRIN" };
    buildPanel();
    watchWidgets();
    deliverPendingMessages();

    EXPECT_EQ (heard.take(), (std::vector<std::string> { "amplifierConnectionChanged 2" }));
    EXPECT_TRUE (ports.events.empty());
    EXPECT_FALSE (probe().portOpen());
    EXPECT_EQ (cbDeviceSelect().getSelectedId(), 2);
    EXPECT_EQ (cbDeviceSelect().getText(), "TAMRIN");
    // The routing widgets follow the selection, not the open port, so they stay usable.
    EXPECT_EQ (visibleRoutingWidgets(), stereoMixWidgets);

    // The user still sets levels and modes; they are kept, not sent.
    slider1().setValue (6.0, juce::sendNotificationSync);
    // From here the sliders show the two channels' levels. The 6 just set belongs to the mix and
    // is kept apart from them.
    click (btnSplit());
    slider2().setValue (4.0, juce::sendNotificationSync);

    EXPECT_TRUE (ports.events.empty());
    EXPECT_EQ (probe().volumeMix(), 6);
    EXPECT_EQ (probe().volumeChannel2(), 4);
    EXPECT_FALSE (probe().stereoMode());

    // A port that opens gets the whole set of the mode in effect.
    choose (1);

    // Three controller messages make one setting: 63 and 62 select the parameter and 06 carries
    // its value. The mode goes first, then channel 1 at 0 and channel 2 at 4. The mix level of 6
    // is not sent, because Split does not use it.
    EXPECT_EQ (ports.takeEvents(),
               (Events { "open Synth A",
                         "B0 63 01",
                         "B0 62 08",
                         "B0 06 01",
                         "B0 63 01",
                         "B0 62 0A",
                         "B0 06 00",
                         "B0 63 01",
                         "B0 62 0B",
                         "B0 06 04" }));
}

TEST_F (WatchedPanelTest, AnotherComboBoxIsIgnored)
{
    ports.names = { "Synth A", "TAMRIN" };
    openPanel();
    ports.takeEvents();

    juce::ComboBox other ("Other");
    other.addItem ("Synth A", 1);
    // ID 1 is also a valid port in the panel's own list, so a handler that looked at the ID
    // without checking the sender would switch to Synth A.
    other.setSelectedId (1, juce::dontSendNotification);
    panel->comboBoxChanged (&other);

    EXPECT_TRUE (ports.events.empty());
    EXPECT_TRUE (probe().portOpen());
    EXPECT_EQ (cbDeviceSelect().getSelectedId(), 2);
}
