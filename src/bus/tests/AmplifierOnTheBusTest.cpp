// The open window's amplifier on a session bus of the test's own: each
// property write and method call against the bytes the amplifier hears, what
// the widgets show, what is announced, and the error a bad request gets.

#include "bus/AmplifierBusObject.h"
#include "testing/BusClient.h"
#include "testing/CaseTable.h"
#include "testing/PanelSpy.h"
#include "testing/PrivateSessionBus.h"

namespace
{
/** A request as busctl would make it: "set MixLevel i 7", "set Mode s split",
    "get Port", "call SetRouting split 3 5", "call Apply".
*/
struct BusCase
{
    const char* name;
    // Stored before the panel opens, so it is what the window holds when the request arrives.
    // Values out of range are kept as given.
    Routing stored;
    bool amplifier; // the amplifier's port is there and open
    // Split at spaces by perform(), so a value containing a space cannot be written here. For a
    // call, "-without-interface" and "-as-strings" after the method's name change how the message
    // is built, and are not part of the name.
    const char* request;
    // A text starting with "org.freedesktop.DBus.Error." is compared with the start of the error,
    // so a row may give the name alone and accept whatever reason follows. Any other text must
    // equal the value in full, with no error at all.
    const char* answer; // the value read or returned, or the error's name and message
    // Compared whole and in order, counting from the request: what the start of the window sent
    // has been taken away by then.
    Events heard;       // by the amplifier
    const char* shown;  // the mode button on, and the sliders' values where they show
    // One "Name=value" for each announced change, in order. An empty list is a claim too: a single
    // announcement then fails the row.
    std::vector<std::string> announced;
};

// gtest finds this by its argument's namespace and prints the row's name when a case fails, in
// place of the bytes of the struct.
void PrintTo (const BusCase& c, std::ostream* out) { *out << c.name; }

// The fields are whether Stereo Mix is in effect, then the levels of Stereo Mix, channel 1 and
// channel 2. The three levels differ, so a property that reads or writes the wrong one shows up in
// the results.
const Routing heldStereo4 { true, 4, 3, 5 };
// The same levels with split in effect, so MixLevel is here the level of the other mode.
const Routing heldSplit35 { false, 4, 3, 5 };
// Levels beyond both ends of 0 to 10. The property reads 200 as held, while the slider can only
// show its own top, 10.
const Routing outOfRange { true, 200, -3, 5 };

// clang-format off
const BusCase busCases[] = {
    // Reads: what the window holds, also out of range when a file said so.
    { "ModeReadsAsTheWindowHoldsIt",       heldSplit35,    true,  "get Mode",          "split",      {}, "Split 3 5", {} },
    { "ALevelReadsAsTheWindowHoldsIt",     heldStereo4,    true,  "get Channel2Level", "5",          {}, "Stereo Mix 4", {} },
    { "ALevelOutOfRangeReadsAsHeld",       outOfRange, true,  "get MixLevel",      "200",        {}, "Stereo Mix 10", {} },
    { "PortIsTheOpenPortsName",            heldStereo4,    true,  "get Port",          "TAMRIN Sim", {}, "Stereo Mix 4", {} },
    { "PortIsEmptyWithNoPortOpen",         heldStereo4,    false, "get Port",          "",           {}, "Stereo Mix hidden", {} },

    // Writes act as the controls do.
    { "ModeWriteSwitchesAndSendsTheSetOnce", heldStereo4,  true,  "set Mode s split",  "",
      { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 05" },
      "Split 3 5", { "Mode=split" } },
    { "ModeWriteOfTheModeInEffectSendsItsSetAndAnnouncesNothing", heldStereo4, true, "set Mode s stereo", "",
      { "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 04" },
      "Stereo Mix 4", {} },
    { "LevelWriteOfTheModeInEffectSendsThatParameterAlone", heldStereo4, true, "set MixLevel i 7", "",
      { "B0 06 07" }, "Stereo Mix 7", { "MixLevel=7" } },
    { "LevelWriteContinuesTheWindowsWriter", heldSplit35,  true,  "set Channel1Level i 0", "",
      { "B0 63 01", "B0 62 0A", "B0 06 00" }, "Split 0 5", { "Channel1Level=0" } },
    { "LevelWriteOfTheOtherModeIsKeptAndSendsNothing", heldStereo4, true, "set Channel2Level i 9", "",
      {}, "Stereo Mix 4", { "Channel2Level=9" } },
    { "WithNoPortAWriteChangesWhatTheWindowHoldsAndSendsNothing", heldStereo4, false, "set Mode s split", "",
      {}, "Split hidden", { "Mode=split" } },
    { "TheTopLevelIsAccepted",             heldStereo4,    true,  "set MixLevel i 10", "",
      { "B0 06 0A" }, "Stereo Mix 10", { "MixLevel=10" } },

    // The method: the mode and its levels in one call, sent once; the port's name answers.
    { "SetRoutingSendsTheModeThenItsLevelsOnce", heldStereo4, true, "call SetRouting split 3 6", "TAMRIN Sim",
      { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 06" },
      "Split 3 6", { "Mode=split", "Channel2Level=6" } },
    { "SetRoutingWithFewerLevelsKeepsTheOthers", heldSplit35, true, "call SetRouting split 8", "TAMRIN Sim",
      { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 08", "B0 63 01", "B0 62 0B", "B0 06 05" },
      "Split 8 5", { "Channel1Level=8" } },
    { "SetRoutingStereoWithItsLevel",      heldSplit35,    true,  "call SetRouting stereo 2", "TAMRIN Sim",
      { "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 02" },
      "Stereo Mix 2", { "Mode=stereo", "MixLevel=2" } },
    { "SetRoutingWithNoPortAnswersAnEmptyPort", heldStereo4, false, "call SetRouting split 1 2", "",
      {}, "Split hidden", { "Mode=split", "Channel1Level=1", "Channel2Level=2" } },
    { "ApplySendsWhatTheWindowHolds",      heldSplit35,    true,  "call Apply",        "TAMRIN Sim",
      { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 05" },
      "Split 3 5", {} },

    // Bad input changes nothing and sends nothing.
    { "ALevelAboveTheRangeIsRefused",      heldStereo4,    true,  "set MixLevel i 11",  "org.freedesktop.DBus.Error.InvalidArgs: MixLevel is a whole number of dB from 0 to 10, not 11", {}, "Stereo Mix 4", {} },
    { "ALevelBelowTheRangeIsRefused",      heldSplit35,    true,  "set Channel1Level i -1", "org.freedesktop.DBus.Error.InvalidArgs: Channel1Level is a whole number of dB from 0 to 10, not -1", {}, "Split 3 5", {} },
    { "AnUnknownModeIsRefused",            heldStereo4,    true,  "set Mode s mono",    "org.freedesktop.DBus.Error.InvalidArgs: Mode is \"stereo\" or \"split\", not \"mono\"", {}, "Stereo Mix 4", {} },
    { "ALongModeIsQuotedShortened",        heldStereo4,    true,  "set Mode s splitsplitsplitsplitsplitsplitsplitsplitsplit", "org.freedesktop.DBus.Error.InvalidArgs: Mode is \"stereo\" or \"split\", not \"splitsplitsplitsplitsplitsplitsplitsplit\"...", {}, "Stereo Mix 4", {} },
    { "AModeInAnotherCaseIsRefused",       heldStereo4,    true,  "set Mode s Split",   "org.freedesktop.DBus.Error.InvalidArgs: Mode is \"stereo\" or \"split\", not \"Split\"", {}, "Stereo Mix 4", {} },
    { "ALevelOfTheWrongTypeIsRefused",     heldStereo4,    true,  "set MixLevel s 7",   "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4", {} },
    { "AModeOfTheWrongTypeIsRefused",      heldStereo4,    true,  "set Mode i 1",       "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4", {} },
    { "PortCannotBeWritten",               heldStereo4,    true,  "set Port s Synth",   "org.freedesktop.DBus.Error.PropertyReadOnly", {}, "Stereo Mix 4", {} },
    { "AnUnknownPropertyIsRefused",        heldStereo4,    true,  "set Volume i 3",     "org.freedesktop.DBus.Error.UnknownProperty", {}, "Stereo Mix 4", {} },
    { "AnUnknownPropertyCannotBeRead",     heldStereo4,    true,  "get Volume",         "org.freedesktop.DBus.Error.UnknownProperty", {}, "Stereo Mix 4", {} },
    { "AnUnknownMethodIsRefused",          heldStereo4,    true,  "call Reset",         "org.freedesktop.DBus.Error.UnknownMethod", {}, "Stereo Mix 4", {} },
    { "SetRoutingRefusesAnUnknownMode",    heldStereo4,    true,  "call SetRouting mono 3", "org.freedesktop.DBus.Error.InvalidArgs: The mode is \"stereo\" or \"split\", not \"mono\"", {}, "Stereo Mix 4", {} },
    { "SetRoutingRefusesALevelOutOfRange", heldStereo4,    true,  "call SetRouting split 3 11", "org.freedesktop.DBus.Error.InvalidArgs: A level is a whole number of dB from 0 to 10, not 11", {}, "Stereo Mix 4", {} },
    { "SetRoutingRefusesTooManyLevelsForStereo", heldSplit35, true, "call SetRouting stereo 1 2", "org.freedesktop.DBus.Error.InvalidArgs: stereo takes at most one level, Stereo Mix's, not 2", {}, "Split 3 5", {} },
    { "SetRoutingRefusesTooManyLevelsForSplit", heldStereo4, true, "call SetRouting split 1 2 3", "org.freedesktop.DBus.Error.InvalidArgs: split takes at most two levels, channel 1's and channel 2's, not 3", {}, "Stereo Mix 4", {} },
    { "SetRoutingRefusesTheWrongSignature", heldStereo4,   true,  "call SetRouting-as-strings split 3", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4", {} },

    // A call may leave its interface out: the method of that name answers, with the same checks.
    { "SetRoutingWithoutItsInterfaceActsAsWithIt", heldStereo4, true, "call SetRouting-without-interface split 3 6", "TAMRIN Sim",
      { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 06" },
      "Split 3 6", { "Mode=split", "Channel2Level=6" } },
    { "ApplyWithoutItsInterfaceActsAsWithIt", heldSplit35, true,  "call Apply-without-interface", "TAMRIN Sim",
      { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 05" },
      "Split 3 5", {} },
    { "WithoutItsInterfaceTheChecksHold",  heldStereo4,    true,  "call SetRouting-without-interface split 3 11", "org.freedesktop.DBus.Error.InvalidArgs: A level is a whole number of dB from 0 to 10, not 11", {}, "Stereo Mix 4", {} },
    { "WithoutItsInterfaceTheSignatureIsChecked", heldStereo4, true, "call SetRouting-without-interface-as-strings split 3", "org.freedesktop.DBus.Error.InvalidArgs", {}, "Stereo Mix 4", {} },
    { "AnUnknownMethodWithoutInterfaceIsRefused", heldStereo4, true, "call Reset-without-interface", "org.freedesktop.DBus.Error.UnknownMethod", {}, "Stereo Mix 4", {} },
};
// clang-format on

/** The panel and its amplifier on a private session bus, and another program there. */
class AmplifierOnTheBus : public WatchedPanelTest
    , public ::testing::WithParamInterface<BusCase>
{
protected:
    // Declared first, so that it is destroyed last and outlives the connections made to it.
    PrivateSessionBus daemon;
    std::unique_ptr<BusConnection> connection;
    // Built on references to the connection and the link, so it must be gone before either of
    // them.
    std::unique_ptr<AmplifierBusObject> object;
    // The other program: a second connection, so that requests and announcements really pass
    // through the daemon.
    std::unique_ptr<BusClient> client;

    /** The window as it starts: its link, panel and bus object, the amplifier connected if there. */
    void startWindow (const Routing& stored, bool amplifier)
    {
        // The ASSERT macros need a function that returns void, and on failure they leave this
        // function, not the test that called it.
        ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";

        // Must come before openPanel(), since the panel takes its first mode and levels from what
        // is stored.
        storeRouting (stored);

        // Also set before the panel opens, so that an amplifier that is there is found and opened
        // at the start, not as a later appearance.
        listPorts (amplifier);
        openPanel();

        juce::String whyNot;
        connection = BusConnection::toSessionBus (whyNot);
        ASSERT_NE (connection, nullptr) << whyNot;
        // Made before the name is asked for, so that whoever can reach the name finds the object
        // behind it.
        object = std::make_unique<AmplifierBusObject> (*connection, *link);
        connection->requestName (BusNames::service);

        // Connects under no well-known name of its own; it only calls the window and listens to
        // it.
        client = std::make_unique<BusClient>();
        ASSERT_TRUE (client->isConnected());

        // Once the daemon has granted the name, calls reach the window.
        for (int i = 0; i < 5000 && ! connection->ownsName(); ++i)
            deliverPendingMessages (1);

        // Tells a granted name from a loop that ran out: the wait ends after 5000 rounds either
        // way. Without the name, each call would fail for a reason that has nothing to do with its
        // row.
        ASSERT_TRUE (connection->ownsName());
        // Drops what opening the port sent, so that a row's bytes are those its request caused.
        ports.takeEvents();
        // Likewise for changes announced while the window was starting.
        client->takeChanges();
    }

    // Takes things down in the reverse order of their making: the object uses the connection and
    // the link, so it goes before the connection, and before the base class ends what it set up. A
    // test may have cleared some of these already; clearing them again does nothing.
    void TearDown() override
    {
        client = nullptr;
        object = nullptr;
        connection = nullptr;
        WatchedPanelTest::TearDown();
    }

    // Makes the request a row describes and returns the answer. "set MixLevel i 7" becomes the
    // words set, MixLevel, i and 7, and so client->set ("MixLevel", 'i', "7"). Whatever starts
    // with neither "get" nor "set" is taken as a call.
    BusClient::Answer perform (const juce::String& request)
    {
        auto words = juce::StringArray::fromTokens (request, " ", "");

        if (words[0] == "get")
            return client->get (words[1].toRawUTF8());

        // The type letter is the row's choice and need not be the property's own: "set MixLevel s
        // 7" sends the string "7" to a property of type i, to see it refused.
        if (words[0] == "set")
            return client->set (words[1].toRawUTF8(), words[2][0] == 's' ? 's' : 'i', words[3]);

        // Cuts the suffixes off: "SetRouting-without-interface-as-strings" calls SetRouting, and
        // "Apply", which has no dash, stays whole.
        auto member = words[1].upToFirstOccurrenceOf ("-", false, false);
        // Looked for at the end only, so where both suffixes are used this one must be the last.
        auto asStrings = words[1].endsWith ("-as-strings");
        // Null stands for a call that names no interface, which D-Bus allows: the receiver then
        // goes by the method's name alone.
        auto* interface = words[1].contains ("-without-interface") ? nullptr : BusNames::interface;

        // Appends the arguments: "call SetRouting split 3 5" gives the string "split" and an array
        // of the integers 3 and 5, signature "sai". With "-as-strings" the same words give "sas",
        // which the method does not take.
        return client->call (interface, member.toRawUTF8(), [&words, asStrings] (sd_bus_message* m)
                             {
                                 // A request of two words, such as "call Apply", has no arguments,
                                 // so the message body stays empty.
                                 if (words.size() < 3)
                                     return;

                                 sd_bus_message_append (m, "s", words[2].toRawUTF8());
                                 // Opened even when no level follows the mode, since the signature
                                 // requires the array: "call SetRouting split" would send an empty
                                 // one.
                                 sd_bus_message_open_container (m, 'a', asStrings ? "s" : "i");

                                 // Words 0 to 2 are "call", the method and the mode; the levels
                                 // start at 3.
                                 for (int i = 3; i < words.size(); ++i)
                                 {
                                     // Each element must have the type the array was opened with,
                                     // or sd-bus refuses to append it. The "i" format reads a
                                     // 32-bit integer from the variable arguments, hence the cast.
                                     if (asStrings)
                                         sd_bus_message_append (m, "s", words[i].toRawUTF8());
                                     else
                                         sd_bus_message_append (m, "i", (int32_t) words[i].getIntValue());
                                 }

                                 // A message with an open container cannot be sealed, and so
                                 // cannot be sent.
                                 sd_bus_message_close_container (m); });
    }
};
} // namespace

// Starts the window as the row says, makes its one request, then compares everything that could
// have changed: the answer, the bytes, the widgets and the announcements. All but the start are
// checked with EXPECT, so one run reports every difference of a row.
TEST_P (AmplifierOnTheBus, AnswersAsTheTableSays)
{
    auto& row = GetParam();
    startWindow (row.stored, row.amplifier);
    // Watched only from here on, so that what the widgets did while the window was opening is not
    // counted.
    watchWidgets();

    auto answer = perform (row.request);
    auto expected = std::string (row.answer);

    // Searching backwards from position 0 can match at the very start only, so this asks whether
    // the text starts with the prefix.
    if (expected.rfind ("org.freedesktop.DBus.Error.", 0) == 0)
    {
        // The name, and the reason where the table gives one.
        EXPECT_EQ (answer.error.substr (0, expected.size()), expected);
        // Checked for each refused request, also where the row gives no reason: the error reads
        // "name: message", and a bare name would leave the caller without an explanation.
        EXPECT_NE (answer.error.find (": "), std::string::npos) << "no message for a person: " << answer.error;
    }
    else
    {
        // Checked before the value, so that a failed call reports its error and not just an empty
        // value.
        EXPECT_EQ (answer.error, "");
        EXPECT_EQ (answer.value, expected);
    }

    // Equality of the whole list catches a set sent twice as well as a message that is missing.
    EXPECT_EQ (ports.takeEvents(), row.heard);
    // Read after the request, so it proves that the widgets followed the bus, or stayed as they
    // were when it was refused.
    EXPECT_EQ (shown(), row.shown);
    EXPECT_EQ (client->takeChanges(), row.announced);

    // The window's own changes to its widgets call none of their listeners.
    for (auto& call : heard.take())
        EXPECT_EQ (call.rfind ("amplifierConnectionChanged", 0), 0u) << call;

    // Nothing from the bus writes the settings file.
    EXPECT_FALSE (home.getSettingsFile().getSiblingFile ("VantrelTamrin.settings.unreadable").exists());
}

// Makes one test of each row. gtest requires the names that ByRowName() gives to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (SessionBus,
                          AmplifierOnTheBus,
                          ::testing::ValuesIn (busCases),
                          ByRowName());

//==============================================================================
using AmplifierOnTheBusEvents = AmplifierOnTheBus;

// Tests under this alias take no row, so GetParam() must not be called in them. The steps build on
// one another: each starts from the state the one before left, and takeChanges() empties the list
// in between.
TEST_F (AmplifierOnTheBusEvents, WhateverChangesTheWindowIsAnnounced)
{
    // Starts without an amplifier, so that its appearance below is a change and not part of the
    // start.
    startWindow (heldStereo4, false);

    // The amplifier appears: its port is announced once it is open.
    ports.names.add ("TAMRIN Sim");
    ports.announce();
    ports.deliverAnnouncement();
    // The port alone: mode and levels are as before, so they are not announced again.
    EXPECT_EQ (client->takeChanges(), (std::vector<std::string> { "Port=TAMRIN Sim" }));
    // Sets aside what the newly opened port heard; only announcements are compared in this test.
    ports.takeEvents();

    // A click on Split, a level typed into a slider.
    click (btnSplit());
    // The channel levels come into effect with the mode, but their values have not changed, so
    // Mode is the only entry.
    EXPECT_EQ (client->takeChanges(), (std::vector<std::string> { "Mode=split" }));
    // The synchronous notification calls the slider's listeners before setValue() returns, as a
    // user's edit would reach them.
    slider2().setValue (8.0, juce::sendNotificationSync);
    EXPECT_EQ (client->takeChanges(), (std::vector<std::string> { "Channel2Level=8" }));

    // Refresh closes the port at once and opens it again once the loop runs.
    click (btnRefresh());
    // Two entries although the port ends up as it began: a program that follows the property
    // learns that it was closed in between.
    EXPECT_EQ (client->takeChanges(), (std::vector<std::string> { "Port=", "Port=TAMRIN Sim" }));

    // The amplifier goes.
    ports.names = { "Midi Through Port-0" };
    ports.announce();
    ports.deliverAnnouncement();
    EXPECT_EQ (client->takeChanges(), (std::vector<std::string> { "Port=" }));
    // A read agrees with the last announcement: with no port open, Port is an empty string and not
    // an error.
    EXPECT_EQ (client->get ("Port").value, "");
}

TEST_F (AmplifierOnTheBusEvents, TheNameIsReleasedWhenTheWindowEnds)
{
    startWindow (heldStereo4, true);

    // Asks the daemon itself, over the client's connection, so it still works once the window's
    // connection is gone.
    auto owned = [this]
    {
        // sd-bus writes a D-Bus boolean into an int, so a bool here would be too small. A call
        // that fails leaves 0, which counts as not owned.
        int hasOwner = 0;
        sd_bus_message* reply = nullptr;
        sd_bus_call_method (client->get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s", BusNames::service);
        sd_bus_message_read (reply, "b", &hasOwner);
        // The reply belongs to the caller, who gives up its reference here.
        sd_bus_message_unref (reply);
        return hasOwner != 0;
    };

    // Without this, the check at the end would also pass for a name that was never owned.
    EXPECT_TRUE (owned());

    // The object goes first, as in TearDown(), because it refers to the connection.
    object = nullptr;
    connection = nullptr;

    // The daemon takes the name back once it has seen the connection close.
    for (int i = 0; i < 500 && owned(); ++i)
        deliverPendingMessages (10);

    // Decides the test whether the loop ended early or used up its 500 rounds.
    EXPECT_FALSE (owned());
}

TEST_F (AmplifierOnTheBusEvents, IsIntrospectable)
{
    startWindow (heldStereo4, true);

    // Introspect takes no arguments, so nothing is appended.
    auto answer = client->call ("org.freedesktop.DBus.Introspectable", "Introspect", [] (sd_bus_message*) {});
    auto xml = juce::String (answer.value);

    // Each text is looked for as it stands, including the order of its attributes. The rest of the
    // XML is not compared, so a member added to the interface passes until it gets a line here.
    for (auto* text : { "<interface name=\"com.vantrel.TamrinMirovel.Amplifier\">",
                        "<property name=\"Mode\" type=\"s\" access=\"readwrite\">",
                        "<property name=\"MixLevel\" type=\"i\" access=\"readwrite\">",
                        "<property name=\"Channel1Level\" type=\"i\" access=\"readwrite\">",
                        "<property name=\"Channel2Level\" type=\"i\" access=\"readwrite\">",
                        "<property name=\"Port\" type=\"s\" access=\"read\">",
                        "<method name=\"SetRouting\">",
                        "<arg type=\"s\" name=\"mode\" direction=\"in\"/>",
                        "<arg type=\"ai\" name=\"levels\" direction=\"in\"/>",
                        "<arg type=\"s\" name=\"port\" direction=\"out\"/>",
                        "<method name=\"Apply\">" })
        EXPECT_TRUE (xml.contains (text)) << text << "\n"
                                          << xml;
}

// Closes both ways of finding a bus: the address is unset, and the runtime folder is one without a
// bus socket. The environment belongs to the whole process, so it is put back for the tests that
// follow.
TEST (SessionBusConnection, WithoutASessionBusThereIsNoneAndTheReasonSaysSo)
{
    auto* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
    auto* runtime = std::getenv ("XDG_RUNTIME_DIR");
    // Copied at once, because the pointers from getenv() may no longer hold after setenv() or
    // unsetenv().
    juce::String previousAddress (address != nullptr ? address : ""), previousRuntime (runtime != nullptr ? runtime : "");

    // createTempFile() only picks a free name; the folder itself is made by the next call.
    auto emptyFolder = juce::File::createTempFile ("runtime");
    emptyFolder.createDirectory();
    unsetenv ("DBUS_SESSION_BUS_ADDRESS");
    setenv ("XDG_RUNTIME_DIR", emptyFolder.getFullPathName().toRawUTF8(), 1);

    juce::String whyNot;
    EXPECT_EQ (BusConnection::toSessionBus (whyNot), nullptr);
    // Only the start is compared, as the rest of the reason may vary.
    EXPECT_TRUE (whyNot.startsWith ("no session bus")) << whyNot;

    emptyFolder.deleteRecursively();

    // Needs no else: the variable was unset above, so one that was not there before is already as
    // it was.
    if (previousAddress.isNotEmpty())
        setenv ("DBUS_SESSION_BUS_ADDRESS", previousAddress.toRawUTF8(), 1);

    // Here the test has set the variable itself, so one that was not there before has to be
    // removed.
    if (previousRuntime.isNotEmpty())
        setenv ("XDG_RUNTIME_DIR", previousRuntime.toRawUTF8(), 1);
    else
        unsetenv ("XDG_RUNTIME_DIR");
}
