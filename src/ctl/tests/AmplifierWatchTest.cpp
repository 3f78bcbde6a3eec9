#include "ctl/AmplifierWatch.h"
#include "ctl/tests/ConsoleToolTest.h"
#include "session/UserInstanceLock.h"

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
        UserInstanceLock window;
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
