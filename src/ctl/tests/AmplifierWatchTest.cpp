#include "ctl/AmplifierWatch.h"
#include "amplifier/AmplifierLink.h"
#include "ctl/tests/ConsoleToolTest.h"
#include "linux/instance/UserInstanceLock.h"
#include "session/TamrinIdentity.h"

namespace
{
class AmplifierWatchTest : public Tamrinctl
{
protected:
    Invocation invocation;
    Console console { ports, out, err };
    std::unique_ptr<AmplifierWatch> watch;

    void startWatching() { watch = std::make_unique<AmplifierWatch> (invocation, console); }

    /** The system reports what the test changed in the port list. */
    void change (std::function<void()> what)
    {
        what();
        ports.announce();
        ports.deliverAnnouncement();
    }

    void TearDown() override
    {
        watch = nullptr;
        Tamrinctl::TearDown();
    }
};
} // namespace

TEST_F (AmplifierWatchTest, SendsTheStoredSetEachTimeTheAmplifiersPortAppearsReadingTheFileAfresh)
{
    ports.names = { "Midi Through Port-0", "TAMRIN Sim" };
    home.writeSettings (stored ("4", "3", "5", "0"));

    startWatching();
    EXPECT_EQ (ports.takeMessages(), splitSet (3, 5)) << "at start, when it is there";

    // Other ports coming and going are none of its business.
    change ([this]
            { ports.names.add ("Other Synth"); });
    change ([this]
            { ports.replug ("Other Synth"); });
    EXPECT_TRUE (ports.takeEvents().empty());

    // Switched off: nothing to send to.
    change ([this]
            { ports.names.removeString ("TAMRIN Sim"); });
    EXPECT_TRUE (ports.takeEvents().empty());

    // Meanwhile the settings change (another tamrinctl, the window at its quit); switched on again.
    home.writeSettings (stored ("7", "3", "5", "1"));
    change ([this]
            {
                ports.replug ("TAMRIN Sim");
                ports.names.add ("TAMRIN Sim"); });
    EXPECT_EQ (ports.takeMessages(), stereoMixSet (7));

    // Gone and back within one burst is a new appearance all the same.
    change ([this]
            { ports.replug ("TAMRIN Sim"); });
    EXPECT_EQ (ports.takeMessages(), stereoMixSet (7));

    EXPECT_EQ (out.str(), "TAMRIN Sim: Split, channel 1 3 dB, channel 2 5 dB\n"
                          "TAMRIN Sim: gone\n"
                          "TAMRIN Sim: Stereo Mix, level 7 dB\n"
                          "TAMRIN Sim: gone\n"
                          "TAMRIN Sim: Stereo Mix, level 7 dB\n");
    EXPECT_TRUE (err.str().empty()) << err.str();
    EXPECT_EQ (ports.openPorts, 0);
}

TEST_F (AmplifierWatchTest, StaysQuietWhileTheWindowIsOpen)
{
    ports.names = { "Midi Through Port-0" };
    home.writeSettings (stored ("4", "3", "5", "0"));
    startWatching();

    {
        UserInstanceLock window (tamrinIdentity());
        ASSERT_TRUE (window.tryToTake());

        change ([this]
                { ports.names.add ("TAMRIN Sim"); });
        EXPECT_TRUE (ports.takeEvents().empty());
        EXPECT_NE (err.str().find ("window is open"), std::string::npos) << err.str();
    }

    // Once the window has gone, the next appearance gets its set.
    change ([this]
            { ports.replug ("TAMRIN Sim"); });
    EXPECT_EQ (ports.takeMessages(), splitSet (3, 5));
}

namespace
{
struct FollowingStep
{
    const char* change; // the system's ports now, or "replug NAME": it went and came back at once
    const char* sentTo; // the port that gets the stored set; "" for none
};

/** The ports opened since the last call, by name. */
juce::String portsOpenedIn (RecordingMidiPorts& ports)
{
    juce::StringArray names;

    for (auto& event : ports.takeEvents())
        if (juce::String (event).startsWith ("open "))
            names.add (juce::String (event).fromFirstOccurrenceOf ("open ", false, false));

    return names.joinIntoString (", ");
}
} // namespace

// One rule decides for both where an amplifier appears, so that the window and watch never disagree.
TEST_F (AmplifierWatchTest, SendsWhereTheWindowConnects)
{
    // clang-format off
    const FollowingStep steps[] = {
        { "Synth A, TAMRIN One",             "TAMRIN One" },
        { "TAMRIN Two, Synth A, TAMRIN One", "" },           // another, listed first: the one in use stays
        { "TAMRIN Two, Synth A",             "TAMRIN Two" }, // the one in use goes: the other takes over
        { "TAMRIN One, TAMRIN Two, Synth A", "" },           // the first comes back: the one in use stays
        { "replug TAMRIN Two",               "TAMRIN One" }, // the one in use is new: the first listed takes over
        { "Synth A",                         "" },
        { "Synth A, TAMRIN Two",             "TAMRIN Two" },
    };
    // clang-format on

    home.writeSettings (stored ("4", "3", "5", "0"));
    RecordingMidiPorts windowPorts;
    AmplifierLink window (windowPorts, { false, 4, 3, 5 });

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.change);
        auto change = juce::String (step.change);

        for (auto* system : { &ports, &windowPorts })
        {
            if (change.startsWith ("replug "))
                system->replug (change.fromFirstOccurrenceOf ("replug ", false, false));
            else
                system->names = juce::StringArray::fromTokens (change, ",", "");

            system->names.trim();
            system->names.removeEmptyStrings();
        }

        if (watch == nullptr)
        {
            startWatching();
            window.followPorts();
            deliverQueuedMessages (2);
        }
        else
        {
            for (auto* system : { &ports, &windowPorts })
            {
                system->announce();
                system->deliverAnnouncement();
            }
        }

        EXPECT_EQ (portsOpenedIn (windowPorts), step.sentTo) << "the window";
        EXPECT_EQ (portsOpenedIn (ports), step.sentTo) << "watch";
    }

    EXPECT_TRUE (err.str().empty()) << err.str();
}
