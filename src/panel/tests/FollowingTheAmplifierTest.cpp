// The panel following the ports as the system announces them: the amplifier
// switched on and off, plugged in and out, beside ports the user chose.

#include "testing/CaseTable.h"
#include "testing/PanelSpy.h"

namespace
{
//==============================================================================
struct ChangeCase
{
    // Ends up in the test listing through PrintTo, so it has to tell the rows apart.
    const char* name;
    PortNames portsBefore;     // at start-up
    // Has to be one of portsBefore, because the pick is made by its position in that list.
    juce::String chosenByHand; // picked in the list after start-up, if any
    PortNames refusing;        // at start-up
    PortNames portsAfter;      // when the change is announced
    // Each name also stands in portsAfter. The lists before and after can then be equal, and only
    // the replug shows that the port had gone: the row with TAMRIN replugged expects a close and a
    // new open although its two lists match.
    PortNames replugged;       // vanished and came back within the burst
    // Empty in every row, so a port that refused at start-up would accept by the time of the
    // announcement. A row that still expects no open, such as the one keeping Synth B, thus shows
    // that the panel did not try it again.
    PortNames refusingAfter;
    Events events; // on the ports, from the announcement on
    juce::String selected;
    // Kept apart from selected, because a port that was chosen by hand and refused stays selected
    // with nothing open.
    bool portOpen;
    // Goes with the selection rather than the open port: the refused Synth B still shows the
    // Stereo Mix widgets, while an empty selection shows none for routing.
    std::vector<std::string> visible;
};

// Test listings show a row by its name.
void PrintTo (const ChangeCase& row, std::ostream* out) { *out << row.name; }

// Rows are filled by position, and four neighbouring fields share the type PortNames. A list put
// one place too early or late still compiles but tests something else, so a new field needs its
// value at the same place in every row.
const ChangeCase changeCases[] = {
    { "AmplifierSwitchedOnIsTakenAndSentItsSet",
      { "Synth A" },
      {},
      {},
      { "Synth A", "TAMRIN" },
      {},
      {},
      concat ({ "open TAMRIN" }, stereoMixAtZero),
      "TAMRIN",
      true,
      stereoMixWidgets },
    { "AmplifierSwitchedOffIsClosedAndTheControlsHide",
      { "Synth A", "TAMRIN" },
      {},
      {},
      { "Synth A" },
      {},
      {},
      { "close TAMRIN" },
      "",
      false,
      noRoutingWidgets },
    { "AmplifierSwitchedOffAndOnAgainGetsItsSetOnce",
      { "Synth A", "TAMRIN" },
      {},
      {},
      { "Synth A", "TAMRIN" },
      { "TAMRIN" },
      {},
      concat ({ "close TAMRIN", "open TAMRIN" }, stereoMixAtZero),
      "TAMRIN",
      true,
      stereoMixWidgets },
    { "AnotherAmplifierTakesOverFromOneThatWent",
      { "TAMRIN One", "Synth A", "TAMRIN Two" },
      {},
      {},
      { "Synth A", "TAMRIN Two" },
      {},
      {},
      concat ({ "close TAMRIN One", "open TAMRIN Two" }, stereoMixAtZero),
      "TAMRIN Two",
      true,
      stereoMixWidgets },
    { "UnrelatedPortsComingAndGoingKeepTheOpenPortWhereverItMoves",
      { "Synth A", "TAMRIN", "Synth B" },
      {},
      {},
      { "Keys", "Drums", "TAMRIN" },
      {},
      {},
      {},
      "TAMRIN",
      true,
      stereoMixWidgets },
    { "APortChosenByHandStaysWhenAnAmplifierAppears",
      { "Synth A", "TAMRIN One" },
      "Synth A",
      {},
      { "TAMRIN Two", "Synth A", "TAMRIN One" },
      {},
      {},
      {},
      "Synth A",
      true,
      stereoMixWidgets },
    { "APortChosenByHandThatGoesGivesWayToTheAmplifier",
      { "Synth A", "TAMRIN" },
      "Synth A",
      {},
      { "TAMRIN" },
      {},
      {},
      concat ({ "close Synth A", "open TAMRIN" }, stereoMixAtZero),
      "TAMRIN",
      true,
      stereoMixWidgets },
    { "APortChosenByHandThatGoesWithNoAmplifierLeavesNothingSelected",
      { "Synth A", "Synth B" },
      "Synth B",
      {},
      { "Synth A" },
      {},
      {},
      { "close Synth B" },
      "",
      false,
      noRoutingWidgets },
    { "NoAmplifierAppearingChangesNothingButTheList",
      { "Synth A" },
      {},
      {},
      { "Synth B", "Synth A" },
      {},
      {},
      {},
      "",
      false,
      noRoutingWidgets },
    { "AnAmplifierThatRefusedIsTriedAgainAtTheNextChange",
      { "TAMRIN" },
      {},
      { "TAMRIN" },
      { "Synth A", "TAMRIN" },
      {},
      {},
      concat ({ "open TAMRIN" }, stereoMixAtZero),
      "TAMRIN",
      true,
      stereoMixWidgets },
    { "APortChosenByHandThatRefusedStaysChosenWithoutAnAmplifier",
      { "Synth A", "Synth B" },
      "Synth B",
      { "Synth B" },
      { "Synth C", "Synth A", "Synth B" },
      {},
      {},
      {},
      "Synth B",
      false,
      stereoMixWidgets },
    { "APortChosenByHandThatRefusedGivesWayToAnAmplifier",
      { "Synth A" },
      "Synth A",
      { "Synth A" },
      { "Synth A", "TAMRIN" },
      {},
      {},
      concat ({ "open TAMRIN" }, stereoMixAtZero),
      "TAMRIN",
      true,
      stereoMixWidgets },
};

using PortChanges = CaseTable<WatchedPanelTest, ChangeCase>;
} // namespace

TEST_P (PortChanges, AreFollowedWithoutAClick)
{
    auto& row = GetParam();

    // Names and refusals have to be in place before openPanel(), which already tries to open an
    // amplifier it finds.
    ports.names = toStringArray (row.portsBefore);
    ports.refusing = toStringArray (row.refusing);
    openPanel();

    // Item ids start at 1, since a juce::ComboBox uses 0 for no selection: Synth B at index 1 of {
    // Synth A, Synth B } is picked as 2.
    if (row.chosenByHand.isNotEmpty())
        choose (ports.names.indexOf (row.chosenByHand) + 1);

    watchWidgets();
    // Drops what start-up and the pick by hand sent, so that row.events begins at the
    // announcement.
    ports.takeEvents();

    ports.names = toStringArray (row.portsAfter);
    ports.refusing = toStringArray (row.refusingAfter);

    for (auto& name : row.replugged)
        ports.replug (name);

    // Announcing only queues the news; the panel acts on it when it is delivered.
    ports.announce();
    ports.deliverAnnouncement();

    EXPECT_EQ (ports.takeEvents(), row.events);
    EXPECT_EQ (cbDeviceSelect().getText(), row.selected);
    EXPECT_EQ (visibleRoutingWidgets(), row.visible);
    EXPECT_EQ (probe().portOpen(), row.portOpen);

    // The list is the system's as it is now, each item naming its port.
    ASSERT_NO_FATAL_FAILURE (expectListed (row.portsAfter));

    // One update, and nothing left to come.
    EXPECT_LE (heard.take().size(), 1u);
    // Both records were emptied above, so these checks see only what a second delivery brings
    // without a new announcement.
    ports.deliverAnnouncement();
    EXPECT_TRUE (heard.take().empty());
    EXPECT_TRUE (ports.events.empty());
}

INSTANTIATE_TEST_SUITE_P (FollowingTheAmplifier,
                          PortChanges,
                          ::testing::ValuesIn (changeCases),
                          ByRowName());

//==============================================================================
TEST_F (WatchedPanelTest, ABurstOfChangesIsOneUpdateAndOneSetForTheStoredMode)
{
    // Stored before the panel opens, so that the first set sent is Split with levels 3 and 5
    // rather than Stereo Mix at zero.
    storeSettings ({ { "StereoMode", "0" }, { "VolumeCh1", "3" }, { "VolumeCh2", "5" } });
    ports.names = { "Synth A" };
    openPanel();
    watchWidgets();

    // A device brings its ports one by one; the amplifier's flickers once on the way.
    ports.names = { "Synth A", "TAMRIN MIDI 1" };
    ports.announce();
    ports.names = { "Synth A", "TAMRIN MIDI 1", "TAMRIN MIDI 2" };
    ports.announce();
    // The port is not open yet at this point, so its flicker adds no close to the expected events.
    ports.replug ("TAMRIN MIDI 1");
    ports.announce();
    ports.deliverAnnouncement();

    EXPECT_EQ (heard.take(), (std::vector<std::string> { "amplifierConnectionChanged 2" }));
    EXPECT_EQ (ports.takeEvents(),
               concat ({ "open TAMRIN MIDI 1" }, splitAt3And5));
    EXPECT_EQ (visibleRoutingWidgets(), splitWidgets);
}

TEST_F (WatchedPanelTest, ALevelSetAfterAnUnrelatedChangeStillReachesTheAmplifier)
{
    ports.names = { "TAMRIN" };
    openPanel();
    ports.takeEvents();

    // TAMRIN moves from the first place to the second and back. Reopening it on either move would
    // add a close and an open to the events read at the end.
    ports.names = { "Synth A", "TAMRIN" };
    ports.announce();
    ports.deliverAnnouncement();
    ports.names = { "TAMRIN" };
    ports.announce();
    ports.deliverAnnouncement();

    slider1().setValue (7.0, juce::sendNotificationSync);

    // The value goes alone, without the B0 63 and B0 62 messages that select a parameter: the set
    // sent at start-up left the right one selected, and the unrelated changes sent nothing in
    // between.
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 06 07" }));
}

TEST_F (WatchedPanelTest, AnItemFromAListTheSystemHasChangedSinceOpensThePortItNamesOrNone)
{
    ports.names = { "Synth A", "Synth B", "TAMRIN" };
    openPanel();
    watchWidgets();
    ports.takeEvents();

    // Synth A goes; before the change is announced the user picks items of the old list.
    ports.names = { "Synth B", "TAMRIN" };
    // Item 2 is Synth B in the list still shown, but TAMRIN in the system's present one. Going by
    // position would leave TAMRIN open; going by name switches to Synth B.
    choose (2);

    EXPECT_EQ (heard.take(), (std::vector<std::string> { "comboBoxChanged 2", "amplifierConnectionChanged 2" }));
    EXPECT_EQ (ports.takeEvents(), concat ({ "close TAMRIN", "open Synth B" }, stereoMixAtZero));
    EXPECT_EQ (cbDeviceSelect().getText(), "Synth B");

    // Item 1 still reads Synth A, whose port is gone. The present first port is Synth B, so a
    // choice by position would keep that one open instead of closing it.
    choose (1);

    EXPECT_EQ (heard.take(), (std::vector<std::string> { "comboBoxChanged 1", "amplifierConnectionChanged 1" }));
    EXPECT_EQ (ports.takeEvents(), (Events { "close Synth B" }));
    EXPECT_FALSE (probe().portOpen());
    EXPECT_EQ (cbDeviceSelect().getText(), "Synth A");

    // The announcement then finds nothing open: the amplifier is taken.
    ports.announce();
    ports.deliverAnnouncement();

    EXPECT_EQ (ports.takeEvents(), concat ({ "open TAMRIN" }, stereoMixAtZero));
    EXPECT_EQ (cbDeviceSelect().getText(), "TAMRIN");
    // The list has been rebuilt as { Synth B, TAMRIN }, which moves TAMRIN from id 3 to id 2.
    EXPECT_EQ (cbDeviceSelect().getSelectedId(), 2);
}

TEST_F (WatchedPanelTest, APanelThatIsGoneHearsNoMore)
{
    ports.names = { "TAMRIN" };
    openPanel();
    closePanel();
    // Discards the events of opening and closing the panel, leaving only what the later
    // announcement might cause.
    ports.takeEvents();

    // Taking away the very port the panel had used is the change it would have answered with a
    // close, had it still been listening.
    ports.names = {};
    ports.announce();
    ports.deliverAnnouncement();

    EXPECT_TRUE (ports.events.empty());
}
