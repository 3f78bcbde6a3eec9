// The amplifier's link on its own: what reaches the port for each event (the
// ports coming and going, the user's choices, mode and level changes), with
// no widget in between.

#include "amplifier/AmplifierLink.h"
#include "testing/CaseTable.h"
#include "testing/RecordingMidiPorts.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

/** One event and what the port hears of it: opens, closes and messages as a MIDI monitor lists them.

    Events: "ports A, B" (the system's list now), "refuse A" (it fails to open),
    "replug A" (it went and came back), "announce" (the system reports its
    changes and the burst settles), "follow", "refresh", "loop" (the message
    loop runs), "choose N" (the user picks item N, 0 the first; -1 none),
    "connect" (at once, as a one-off command), "mode stereo|split",
    "level mix|ch1|ch2 N", "routing stereo|split MIX CH1 CH2".
*/
struct Step
{
    // The verb is what stands before the first space, the rest is its argument; perform() fails
    // the test on a verb it does not know.
    const char* event;
    // Compared whole and in order once the event has been performed, so an empty list states that
    // the port must hear nothing, not that the step goes unchecked.
    Events heard;
};

// One run of a link from its making to its end. The steps share that link and its ports, so what a
// step must hear depends on the steps before it: the last number sent, the port open, the levels
// held.
struct Script
{
    // One word of letters, with no spaces: gtest accepts only letters, digits and underscores in
    // the name of a parameterised test.
    const char* name;
    Routing stored;
    std::vector<Step> steps;
    // Given by name, not by index, because the same port may stand at another index after the list
    // has changed.
    const char* selected; // the chosen port at the end, "" for none
    // Kept apart from the selection: a port that refused to open can stay chosen while nothing is
    // open, as Synth B does in APortChosenByHandThatRefusedStaysChosenWithNothingSent.
    bool open;
};

// Found by gtest through the type's namespace; without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo (const Script& script, std::ostream* out) { *out << script.name; }

// Gives a braced list a type, since a bare one cannot stand beside the + below.
Events set (std::initializer_list<const char*> bytes) { return Events (bytes.begin(), bytes.end()); }

// Takes the first list by value and appends to that copy, so the shared constants below can be
// used in row after row unchanged.
Events operator+ (Events first, const Events& second)
{
    first.insert (first.end(), second.begin(), second.end());
    return first;
}

const Events stereoMixAt0 = set ({ "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 00" });
// B0 is a Control Change on channel 1; 63, 62 and 06 are controllers 99, 98 and 6 in hex. So this
// reads: parameter 1/8 (the mode) takes 0, then parameter 1/9 (the mix level) takes 4. The second
// number is written in full, its unchanged MSB too, because the writer leaves out both number
// messages or neither.
const Events stereoMixAt4 = set ({ "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 04" });
// The mode takes 1, then parameters 10 (0A) and 11 (0B) take channel 1's 3 and channel 2's 5. A
// set starts at number 8 and ends at another, so the same set sent twice in a row is the same nine
// messages both times: its first number is never the one written last.
const Events splitAt3And5 = set ({ "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 05" });

// In the order of the fields: mode, mix, channel 1, channel 2. This and the next hold the same
// levels and differ in the mode alone, so choosing Split on a link begun with stereo4 must send
// exactly splitAt3And5.
const Routing stereo4 { true, 4, 3, 5 };
const Routing split35 { false, 4, 3, 5 };

// clang-format off
const Script scripts[] = {
    { "StartConnectsTheAmplifierOnceTheMessageLoopRuns", stereo4,
      { { "ports Synth A, TAMRIN", {} }, { "follow", {} }, { "loop", set ({ "open TAMRIN" }) + stereoMixAt4 } },
      "TAMRIN", true },
    { "StartWithoutAnAmplifierChoosesNothing", stereo4,
      { { "ports Synth A, Synth B", {} }, { "follow", {} }, { "loop", {} } },
      "", false },
    { "AModeIsSentWithItsLevelsEachTimeItIsChosen", stereo4,
      { { "ports TAMRIN", {} }, { "follow", {} }, { "loop", set ({ "open TAMRIN" }) + stereoMixAt4 },
        { "mode split", splitAt3And5 }, { "mode split", splitAt3And5 }, { "mode stereo", stereoMixAt4 } },
      "TAMRIN", true },
    { "ALevelOfTheModeInEffectIsSentAloneWithTheNumberLeftOutWhenItRepeats", split35,
      { { "ports TAMRIN", {} }, { "follow", {} }, { "loop", set ({ "open TAMRIN" }) + splitAt3And5 },
        { "level ch2 6", set ({ "B0 06 06" }) }, { "level ch2 6", set ({ "B0 06 06" }) },
        { "level ch1 4", set ({ "B0 63 01", "B0 62 0A", "B0 06 04" }) }, { "level ch1 0", set ({ "B0 06 00" }) } },
      "TAMRIN", true },
    { "ALevelOfTheOtherModeIsKeptAndSentWhenThatModeIsChosen", stereo4,
      { { "ports TAMRIN", {} }, { "follow", {} }, { "loop", set ({ "open TAMRIN" }) + stereoMixAt4 },
        { "level ch1 3", {} }, { "level ch2 9", {} }, { "level mix 7", set ({ "B0 06 07" }) },
        { "mode split", set ({ "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 09" }) },
        { "level mix 2", {} },
        { "mode stereo", set ({ "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 02" }) } },
      "TAMRIN", true },
    { "AWholeRoutingIsSentOnceAsTheModeThenItsLevels", stereo4,
      { { "ports TAMRIN", {} }, { "follow", {} }, { "loop", set ({ "open TAMRIN" }) + stereoMixAt4 },
        { "routing split 4 3 5", splitAt3And5 }, { "routing split 4 3 5", splitAt3And5 } },
      "TAMRIN", true },
    { "WithoutAPortEverythingIsHeldAndNothingSentUntilTheAmplifierComes", stereo4,
      { { "ports Synth A", {} }, { "follow", {} }, { "loop", {} },
        { "mode split", {} }, { "level ch1 3", {} }, { "level ch2 5", {} }, { "routing split 0 3 5", {} },
        { "ports Synth A, TAMRIN", {} }, { "announce", set ({ "open TAMRIN" }) + splitAt3And5 } },
      "TAMRIN", true },
    { "APortThatGoesIsClosedAtOnceAndTheAmplifierTakesOver", stereo4,
      { { "ports TAMRIN One, Synth A, TAMRIN Two", {} }, { "follow", {} }, { "loop", set ({ "open TAMRIN One" }) + stereoMixAt4 },
        { "ports Synth A, TAMRIN Two", {} }, { "announce", set ({ "close TAMRIN One", "open TAMRIN Two" }) + stereoMixAt4 },
        { "ports TAMRIN One, Synth A, TAMRIN Two", {} }, { "announce", {} } },
      "TAMRIN Two", true },
    { "AnAmplifierSwitchedOffAndOnWithinABurstIsANewConnection", stereo4,
      { { "ports TAMRIN", {} }, { "follow", {} }, { "loop", set ({ "open TAMRIN" }) + stereoMixAt4 },
        { "replug TAMRIN", {} }, { "announce", set ({ "close TAMRIN", "open TAMRIN" }) + stereoMixAt4 } },
      "TAMRIN", true },
    { "APortThatGoesWithNoAmplifierLeftLeavesNothingChosen", stereo4,
      { { "ports Synth A, Synth B", {} }, { "follow", {} }, { "loop", {} },
        { "choose 1", set ({ "open Synth B" }) + stereoMixAt4 },
        { "ports Synth A", {} }, { "announce", set ({ "close Synth B" }) },
        { "level mix 5", {} } },
      "", false },
    { "APortChosenByHandStaysWhenAnAmplifierAppears", stereo4,
      { { "ports Synth A, TAMRIN One", {} }, { "follow", {} }, { "loop", set ({ "open TAMRIN One" }) + stereoMixAt4 },
        { "choose 0", set ({ "close TAMRIN One", "open Synth A" }) + stereoMixAt4 },
        { "ports TAMRIN Two, Synth A, TAMRIN One", {} }, { "announce", {} },
        { "level mix 5", set ({ "B0 06 05" }) } },
      "Synth A", true },
    { "AnAmplifierThatRefusedIsTriedAgainAtTheNextChange", stereo4,
      { { "ports TAMRIN", {} }, { "refuse TAMRIN", {} }, { "follow", {} }, { "loop", {} },
        { "level mix 5", {} },
        { "refuse nothing", {} }, { "ports Synth A, TAMRIN", {} },
        { "announce", set ({ "open TAMRIN", "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 05" }) } },
      "TAMRIN", true },
    { "APortChosenByHandThatRefusedStaysChosenWithNothingSent", stereo4,
      { { "ports Synth A, Synth B", {} }, { "refuse Synth B", {} }, { "follow", {} }, { "loop", {} },
        { "choose 1", {} }, { "mode split", {} },
        { "ports Synth C, Synth A, Synth B", {} }, { "announce", {} } },
      "Synth B", false },
    { "RefreshClosesAtOnceAndConnectsAgainOnceTheMessageLoopRuns", split35,
      { { "ports Synth A, TAMRIN", {} }, { "follow", {} }, { "loop", set ({ "open TAMRIN" }) + splitAt3And5 },
        { "level ch2 5", set ({ "B0 06 05" }) },
        { "refresh", set ({ "close TAMRIN" }) }, { "level ch2 6", {} },
        { "loop", set ({ "open TAMRIN", "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 06" }) } },
      "TAMRIN", true },
    { "RefreshWithNoAmplifierLetsGoOfTheChosenPort", stereo4,
      { { "ports Synth A, Synth B", {} }, { "follow", {} }, { "loop", {} },
        { "choose 1", set ({ "open Synth B" }) + stereoMixAt4 },
        { "refresh", set ({ "close Synth B" }) }, { "loop", {} } },
      "", false },
    { "TheUsersChoiceWinsOverAConnectionStillWaiting", stereo4,
      { { "ports Synth A, TAMRIN", {} }, { "follow", {} }, { "choose 0", set ({ "open Synth A" }) + stereoMixAt4 }, { "loop", {} } },
      "Synth A", true },
    { "AnItemOfAListTheSystemChangedSinceOpensThePortItNamesOrNone", stereo4,
      { { "ports Synth A, Synth B, TAMRIN", {} }, { "follow", {} }, { "loop", set ({ "open TAMRIN" }) + stereoMixAt4 },
        { "ports Synth B, TAMRIN", {} },
        { "choose 1", set ({ "close TAMRIN", "open Synth B" }) + stereoMixAt4 },
        { "choose 0", set ({ "close Synth B" }) },
        { "announce", set ({ "open TAMRIN" }) + stereoMixAt4 } },
      "TAMRIN", true },
    { "ABurstOfChangesIsOneConnectionAndOneSet", split35,
      { { "ports Synth A", {} }, { "follow", {} }, { "loop", {} },
        { "ports Synth A, TAMRIN MIDI 1", {} }, { "announce-only", {} },
        { "ports Synth A, TAMRIN MIDI 1, TAMRIN MIDI 2", {} }, { "announce-only", {} },
        { "replug TAMRIN MIDI 1", {} }, { "announce", set ({ "open TAMRIN MIDI 1" }) + splitAt3And5 } },
      "TAMRIN MIDI 1", true },
    { "AOneOffConnectionSendsAtOnceWithTheNumberFirst", split35,
      { { "ports Synth A, TAMRIN", {} }, { "connect", set ({ "open TAMRIN" }) + splitAt3And5 } },
      "TAMRIN", true },
    { "AOneOffConnectionToAPortThatRefusesSendsNothing", split35,
      { { "ports TAMRIN", {} }, { "refuse TAMRIN", {} }, { "connect", {} } },
      "TAMRIN", false },
};
// clang-format on

class AmplifierLinkScripts : public ::testing::TestWithParam<Script>
{
protected:
    // Declared before the link, which keeps a reference to it and so must be destroyed first.
    RecordingMidiPorts ports;
    // A pointer, because the link is made in the test's body, from the routing the script stores.
    std::unique_ptr<AmplifierLink> link;

    // Ends the link while the ports are still there: its destructor cancels a waiting connection
    // and, if it followed the ports, takes itself off their listeners.
    void TearDown() override { link = nullptr; }

    // Turns one event into a call on the ports or on the link. FAIL() returns from this function
    // alone, so after an unknown verb the test is marked as failed but goes on to the next step.
    // It also requires the function to return void.
    void perform (const juce::String& event)
    {
        // An event without a space, such as "loop", is all verb and leaves the rest empty. A
        // port's name may hold spaces: "replug TAMRIN MIDI 1" gives "replug" and "TAMRIN MIDI 1".
        auto verb = event.upToFirstOccurrenceOf (" ", false, false);
        auto rest = event.fromFirstOccurrenceOf (" ", false, false);
        // For the events that take several values: "level ch2 6" gives "ch2" and "6".
        auto words = juce::StringArray::fromTokens (rest, " ", "");

        if (verb == "ports")
        {
            // Split at the commas, as names hold spaces. This changes the system's list only; the
            // link goes on with the one it made last until it lists again. So in the script with
            // Synth A, Synth B and TAMRIN, "choose 1" after Synth A has gone still means Synth B,
            // and "choose 0" names a port that no longer opens.
            ports.names = juce::StringArray::fromTokens (rest, ",", "");
            ports.names.trim();
            ports.names.removeEmptyStrings();
        }
        else if (verb == "refuse")
            ports.refusing = rest == "nothing" ? juce::StringArray() : juce::StringArray (rest);
        else if (verb == "replug")
            ports.replug (rest);
        else if (verb == "announce")
        {
            // Reporting a change and letting it arrive are two calls, so that "announce-only" can
            // pile up reports and a later "announce" settle them all as one burst.
            ports.announce();
            ports.deliverAnnouncement();
        }
        else if (verb == "announce-only")
            ports.announce();
        else if (verb == "follow")
            link->followPorts();
        else if (verb == "refresh")
            link->refresh();
        else if (verb == "loop")
            deliverQueuedMessages (2);
        else if (verb == "choose")
            link->choosePort (rest.getIntValue());
        else if (verb == "connect")
            link->connectToAmplifier();
        else if (verb == "mode")
            link->setMode (rest == "stereo");
        else if (verb == "level")
            link->setLevel (words[0] == "mix" ? AmplifierLink::Level::mix : words[0] == "ch1" ? AmplifierLink::Level::channel1
                                                                                              : AmplifierLink::Level::channel2,
                            words[1].getIntValue());
        else if (verb == "routing")
            link->setRouting ({ words[0] == "stereo", words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue() });
        else
            FAIL() << "no such event: " << event;
    }
};
} // namespace

// Runs one script: each step is checked as soon as it is performed, so a message that comes a step
// early or late fails there, even if the whole run would add up to the same messages.
TEST_P (AmplifierLinkScripts, SendWhatEachEventCallsFor)
{
    auto& script = GetParam();
    // The constructor neither lists the ports nor listens to them. A script must therefore say
    // "follow", "refresh" or "connect" before the link has a port to choose from.
    link = std::make_unique<AmplifierLink> (ports, script.stored);

    for (auto& step : script.steps)
    {
        // Names the step in a failure's output, which would otherwise show the same source line
        // for every step of every script.
        SCOPED_TRACE (step.event);
        perform (step.event);
        // An EXPECT, not an ASSERT: the remaining steps still run after a mismatch, and show
        // whether the link recovers.
        EXPECT_EQ (ports.takeEvents(), step.heard);
    }

    // May be -1. JUCE's Array gives a default-constructed element for an index outside it, so the
    // name is then empty and matches the "" of a script that ends with nothing chosen.
    auto selected = link->getSelectedPort();
    EXPECT_EQ (link->getListedPorts()[selected].name, juce::String (script.selected));
    EXPECT_EQ (link->isPortOpen(), script.open);
    // A chosen port that refused has no open name, so this must be empty although the selection is
    // not.
    EXPECT_EQ (link->getOpenPortName(), juce::String (script.open ? script.selected : ""));
    // Counts what is open on the ports' side: more than one would mean that a port was left open
    // when another took its place.
    EXPECT_EQ (ports.openPorts, script.open ? 1 : 0);

    // Nothing was left to come.
    ports.deliverAnnouncement();
    EXPECT_TRUE (ports.events.empty());
}

// ValuesIn copies the table while the program's globals are being set up. It works because the
// table, and the constants it is built from, are defined above in this same file and so are
// constructed first.
INSTANTIATE_TEST_SUITE_P (AmplifierLink,
                          AmplifierLinkScripts,
                          ::testing::ValuesIn (scripts),
                          ByRowName());

//==============================================================================
namespace
{
/** Writes down what the link tells its listeners, with what it holds at that moment. */
class Heard final : public AmplifierLink::Listener
{
public:
    // Registers itself at once, so where a test creates it decides which calls it hears: one made
    // after connecting hears nothing of the connection.
    explicit Heard (AmplifierLink& l)
        : link (l)
    {
        link.addListener (this);
    }

    // The link keeps a plain pointer to its listener, and this object a reference to the link.
    // Declared after the link, it is destroyed first and is off the list before the link goes.
    ~Heard() override { link.removeListener (this); }

    // Hands the calls over and leaves the list empty, so that each check sees just those made
    // since the one before.
    std::vector<std::string> take() { return std::exchange (calls, {}); }

    // Reads the routing during the call rather than after it, which shows that the link holds the
    // new values before it tells anyone. The numbers are mix, channel 1 and channel 2.
    void amplifierRoutingChanged() override
    {
        auto& r = link.getRouting();
        // No %s: what it takes differs between systems (a wide string on Windows).
        calls.push_back ((juce::String ("routing ") + (r.stereoMode ? "stereo" : "split") + juce::String::formatted (" %d %d %d", r.volumeMix, r.volumeChannel1, r.volumeChannel2)).toStdString());
    }

    // The index as it stands during the call: the selection has already moved to the new list,
    // while the port it names may not be open yet.
    void amplifierPortsListed() override { calls.push_back ("listed, chosen " + std::to_string (link.getSelectedPort())); }

    // The name is empty when no port is open, so a port let go or refused is written as
    // "connection " with the space at its end.
    void amplifierConnectionChanged() override { calls.push_back ("connection " + link.getOpenPortName().toStdString()); }

private:
    AmplifierLink& link;
    std::vector<std::string> calls;
};
} // namespace

// One link goes through the whole test, so each expected routing and index builds on the calls
// above it.
TEST (AmplifierLinkListeners, HearEachChangeOnceAndNothingThatChangesNothing)
{
    RecordingMidiPorts ports;
    ports.names = { "Synth A", "TAMRIN" };
    AmplifierLink link (ports, { true, 4, 3, 5 });
    Heard heard (link);

    using Calls = std::vector<std::string>;

    // The listing is told within the call, with TAMRIN at index 1; the connection waits for the
    // message loop, so it must be missing from this first check.
    link.followPorts();
    EXPECT_EQ (heard.take(), (Calls { "listed, chosen 1" }));
    deliverQueuedMessages (2);
    EXPECT_EQ (heard.take(), (Calls { "connection TAMRIN" }));

    // Three parameters go out for this, the mode and two levels, yet listeners are told once: they
    // hear of changes to the routing, not of messages.
    link.setMode (AmplifierParameters::splitMode.stereoMode);
    EXPECT_EQ (heard.take(), (Calls { "routing split 4 3 5" }));
    link.setMode (AmplifierParameters::splitMode.stereoMode);
    EXPECT_EQ (heard.take(), Calls {}) << "sent again, but nothing changed";

    link.setLevel (AmplifierLink::Level::mix, 9);
    EXPECT_EQ (heard.take(), (Calls { "routing split 9 3 5" })) << "a level of the other mode is held all the same";
    link.setLevel (AmplifierLink::Level::mix, 9);
    EXPECT_EQ (heard.take(), Calls {});

    // The mode and all three levels change here, and still make one call, which already shows them
    // all.
    link.setRouting ({ true, 1, 2, 3 });
    EXPECT_EQ (heard.take(), (Calls { "routing stereo 1 2 3" }));
    link.setRouting ({ true, 1, 2, 3 });
    EXPECT_EQ (heard.take(), Calls {});

    // TAMRIN is closed and Synth A opened in one choice, told as one change. No listing is told,
    // since a choice works on the list as it is.
    link.choosePort (0);
    EXPECT_EQ (heard.take(), (Calls { "connection Synth A" }));

    // Synth A, the open port, goes, and TAMRIN moves from index 1 to 0. The link closes the port
    // at once but tells only the listing then; the connection is told when TAMRIN has been opened,
    // so no "connection " with an empty name comes in between.
    ports.names = { "TAMRIN" };
    ports.announce();
    ports.deliverAnnouncement();
    EXPECT_EQ (heard.take(), (Calls { "listed, chosen 0", "connection TAMRIN" }));

    link.disconnect();
    EXPECT_EQ (heard.take(), (Calls { "connection " }));
    // With no port open disconnect() returns before it tells anyone.
    link.disconnect();
    EXPECT_EQ (heard.take(), Calls {});
}

// The window's sliders, the bus and tamrinctl offer no level outside the range: one that comes
// all the same is the link's to refuse, before it reaches the amplifier or the settings.
TEST (AmplifierLinkLevels, OutsideTheRangeAreRefusedWithNothingHeldSentOrTold)
{
    // The two ends of the range, the first value beyond each, 127, which would fit a data byte and
    // is refused all the same, and the extremes of int.
    const struct
    {
        int decibels;
        bool taken;
        // A taken level is a single message: connecting in stereo ended with the mix level, so its
        // number, 9, is still the selected one and is left out.
        Events heard;
    } cases[] = {
        { 0, true, { "B0 06 00" } },
        { 10, true, { "B0 06 0A" } },
        { 11, false, {} },
        { -1, false, {} },
        { 127, false, {} },
        { std::numeric_limits<int>::max(), false, {} },
        { std::numeric_limits<int>::min(), false, {} },
    };

    // A link of its own for each case, because a level that is taken would change what the next
    // case starts from.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.decibels);
        RecordingMidiPorts ports;
        ports.names = { "TAMRIN" };
        AmplifierLink link (ports, { true, 4, 3, 5 });
        // Connected first, so that an empty list below means the level was refused and not that
        // there was no port to send it to.
        link.connectToAmplifier();
        // Drops the opening and the full set that connecting sends, leaving what setLevel()
        // causes.
        ports.takeEvents();
        Heard heard (link);

        EXPECT_EQ (link.setLevel (AmplifierLink::Level::mix, c.decibels), c.taken);
        EXPECT_EQ (ports.takeEvents(), c.heard);
        // A refused level leaves the 4 the link began with.
        EXPECT_EQ (link.getLevel (AmplifierLink::Level::mix), c.taken ? c.decibels : 4);
        // Neither level that is taken, 0 or 10, equals the 4 held before, so each is a change and
        // is told once.
        EXPECT_EQ (heard.take().size(), c.taken ? 1u : 0u);

        // A level of the other mode, held rather than sent, is refused alike.
        EXPECT_EQ (link.setLevel (AmplifierLink::Level::channel2, c.decibels), c.taken);
        // Channel 2 belongs to Split while the link is in Stereo Mix, so being held is the only
        // trace a taken level leaves here; a refused one leaves the 5.
        EXPECT_EQ (link.getLevel (AmplifierLink::Level::channel2), c.taken ? c.decibels : 5);
    }
}

// A routing is the other way in: a level outside the range that it brings refuses the whole
// routing, as setLevel refuses one; what a file held already passes as it is.
TEST (AmplifierLinkLevels, ARoutingBringingOneOutsideTheRangeIsRefusedWhole)
{
    // A level is refused when it is both outside the range and different from the one held. So 127
    // for channel 1 refuses a Stereo Mix routing that would not even send it, while a mix of 200
    // passes where 200 is held already.
    const struct
    {
        const char* name;
        // The held routing goes in through the constructor, which takes levels as they are; that
        // is how a link comes to hold 200.
        Routing held, given;
        bool taken;
        // A held 200 is sent as 7F, 127, the most a data byte carries. In the last row it belongs
        // to the mode not in effect, so it is kept and does not appear.
        Events heard;
    } cases[] = {
        { "split in range", { true, 4, 3, 5 }, { false, 4, 3, 10 }, true, set ({ "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 0A" }) },
        { "channel 2 at 11", { true, 4, 3, 5 }, { false, 4, 3, 11 }, false, {} },
        { "mix at -1", { false, 4, 3, 5 }, { true, -1, 3, 5 }, false, {} },
        { "a held level of the other mode at 127", { true, 4, 3, 5 }, { true, 4, 127, 5 }, false, {} },
        { "int's largest", { true, 4, 3, 5 }, { true, std::numeric_limits<int>::max(), 3, 5 }, false, {} },
        { "a file's level sent again as held", { true, 200, 3, 5 }, { true, 200, 3, 5 }, true, set ({ "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 7F" }) },
        { "a file's level kept beside a change", { false, 200, 3, 5 }, { false, 200, 3, 6 }, true, set ({ "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 06" }) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingMidiPorts ports;
        ports.names = { "TAMRIN" };
        AmplifierLink link (ports, c.held);
        link.connectToAmplifier();
        ports.takeEvents();
        // Made after connecting, so that the count below holds nothing of the listing or the
        // connection.
        Heard heard (link);

        EXPECT_EQ (link.setRouting (c.given), c.taken);
        // A routing that is taken is sent as a full set even when it equals the one held.
        EXPECT_EQ (ports.takeEvents(), c.heard);
        // Compares the mode and all three levels: a refused routing must not leave its mode behind
        // either, so "channel 2 at 11" stays in Stereo Mix.
        EXPECT_EQ (link.getRouting(), c.taken ? c.given : c.held);
        // Being taken is not enough to be told: the file's level sent again as held reaches the
        // port but changes nothing, so listeners hear nothing.
        EXPECT_EQ (heard.take().size(), c.taken && c.given != c.held ? 1u : 0u);
    }
}
