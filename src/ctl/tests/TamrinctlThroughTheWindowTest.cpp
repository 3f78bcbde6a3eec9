// tamrinctl, the process, while a window runs on a session bus of the test's
// own: changes go through the window, which sends them; show prints what the
// window holds; nothing writes the settings file.

#include "bus/AmplifierBusObject.h"
#include "bus/BusNames.h"
#include "linux/instance/UserInstanceLock.h"
#include "session/TamrinIdentity.h"
#include "testing/CaseTable.h"
#include "testing/ChildRun.h"
#include "testing/PanelSpy.h"
#include "testing/PrivateSessionBus.h"
#include "testing/SettingsFiles.h"

namespace
{
struct ThroughTheWindow
{
    const char* commandLine;
    Routing held;   // by the window when the command runs
    bool amplifier; // the window has the amplifier's port open
    int status;
    const char* out;
    Events heard; // by the amplifier
    const char* shown;
};

void PrintTo (const ThroughTheWindow& c, std::ostream* out) { *out << "tamrinctl " << c.commandLine; }

const Routing stereo4 { true, 4, 3, 5 };
const Routing split35 { false, 4, 3, 5 };

const Events splitSet36 { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 06" };
const Events splitSet35 { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 05" };
const Events stereoSet4 { "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 04" };

// clang-format off
const ThroughTheWindow cases[] = {
    { "split 3 6",           stereo4, true,  0, "TAMRIN Sim: Split, channel 1 3 dB, channel 2 6 dB\n", splitSet36, "Split 3 6" },
    { "split",               stereo4, true,  0, "TAMRIN Sim: Split, channel 1 3 dB, channel 2 5 dB\n", splitSet35, "Split 3 5" },
    { "stereo",              split35, true,  0, "TAMRIN Sim: Stereo Mix, level 4 dB\n",                 stereoSet4, "Stereo Mix 4" },
    { "apply",               split35, true,  0, "TAMRIN Sim: Split, channel 1 3 dB, channel 2 5 dB\n", splitSet35, "Split 3 5" },
    // No amplifier: the window holds the values, and sends them when it appears.
    { "split 3 6",           stereo4, false, 3, "",                                                    {},         "Split hidden" },
    { "apply",               stereo4, false, 3, "",                                                    {},         "Stereo Mix hidden" },
    // A dry run prints what the file's values would send, and changes nothing anywhere.
    { "--dry-run split 3 6", stereo4, true,  0, "B0 63 01\nB0 62 08\nB0 06 01\nB0 63 01\nB0 62 0A\nB0 06 03\nB0 63 01\nB0 62 0B\nB0 06 06\n", {}, "Stereo Mix 4" },
    { "stereo 11",           stereo4, true,  2, "",                                                    {},         "Stereo Mix 4" },
};
// clang-format on

/** A window as the application runs it: its panel, its amplifier on a private
    session bus, its instance lock; the settings file as it started.
*/
class TamrinctlWithTheWindow : public WatchedPanelTest
{
protected:
    PrivateSessionBus daemon;
    juce::String previousRuntime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    UserInstanceLock windowsLock { tamrinIdentity() };
    std::unique_ptr<BusConnection> connection;
    std::unique_ptr<AmplifierBusObject> object;

    void startWindow (const Routing& held, bool amplifier)
    {
        ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";
        setenv ("XDG_RUNTIME_DIR", home.getFolder().getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE (windowsLock.tryToTake());

        home.writeSettings (settingsXml ({ { "VolumeMix", "9" }, { "VolumeCh1", "9" }, { "VolumeCh2", "9" }, { "StereoMode", "1" } }));
        ageFile (home.getSettingsFile());

        listPorts (amplifier);
        openPanel();
        link->setRouting (held);

        juce::String whyNot;
        connection = BusConnection::toSessionBus (whyNot);
        ASSERT_NE (connection, nullptr) << whyNot;
        object = std::make_unique<AmplifierBusObject> (*connection, *link);
        connection->requestName (BusNames::service);

        for (int i = 0; i < 5000 && ! connection->ownsName(); ++i)
            deliverPendingMessages (1);

        ASSERT_TRUE (connection->ownsName());
        ports.takeEvents();
    }

    void TearDown() override
    {
        object = nullptr;
        connection = nullptr;
        setenv ("XDG_RUNTIME_DIR", previousRuntime.toRawUTF8(), 1);
        WatchedPanelTest::TearDown();
    }

    ChildRun tamrinctl (const juce::String& commandLine)
    {
        auto command = juce::StringArray::fromTokens (commandLine, " ", "");
        command.insert (0, TAMRINCTL_BINARY);
        return ChildRun (command);
    }
};

using CommandsThroughTheWindow = CaseTable<TamrinctlWithTheWindow, ThroughTheWindow>;
} // namespace

TEST_P (CommandsThroughTheWindow, AreSentByTheWindowAndWriteNoFile)
{
    auto& row = GetParam();
    startWindow (row.held, row.amplifier);
    auto fileBefore = FileState::of (home.getSettingsFile());

    auto run = tamrinctl (row.commandLine);

    EXPECT_EQ (run.status, row.status) << run.err;
    EXPECT_EQ (run.out, row.out);
    EXPECT_EQ (ports.takeEvents(), row.heard);
    EXPECT_EQ (shown(), row.shown);
    EXPECT_TRUE (FileState::of (home.getSettingsFile()) == fileBefore) << "the settings file was written";

    if (row.status == 3)
    {
        EXPECT_NE (run.err.find ("no amplifier port open"), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P (Tamrinctl,
                          CommandsThroughTheWindow,
                          ::testing::ValuesIn (cases),
                          [] (const auto& testCase)
                          {
                              return juce::String (testCase.param.commandLine).replace ("--", "").replace (" ", "_").replace ("-", "_").toStdString() + (testCase.param.amplifier ? "" : "_WithoutAmplifier");
                          });

TEST_F (TamrinctlWithTheWindow, ShowPrintsWhatTheWindowHoldsNowAndSaysSo)
{
    startWindow (stereo4, true);

    // The user switches to Split in the window: the file still says Stereo Mix 9.
    click (btnSplit());
    ports.takeEvents();

    auto run = tamrinctl ("show");

    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, "mode: Split\n"
                        "mix level: 4 dB\n"
                        "channel 1 level: 3 dB\n"
                        "channel 2 level: 5 dB\n"
                        "held by: the open Tamrin Mirovel window, which saves them to the settings file when it ends\n"
                        "settings file: " +
                            home.getSettingsFile().getFullPathName().toStdString() + "\n"
                                                                                     "amplifier port: TAMRIN Sim\n");
    EXPECT_TRUE (ports.events.empty());
}

TEST_F (TamrinctlWithTheWindow, AWindowThatHasLeftTheBusRefusesAsBefore)
{
    startWindow (stereo4, true);

    // The window runs on, but no longer answers on the bus.
    object = nullptr;
    connection = nullptr;

    auto run = tamrinctl ("split 3 6");

    EXPECT_EQ (run.status, 4) << run.err;
    EXPECT_NE (run.err.find ("window is open"), std::string::npos) << run.err;
    EXPECT_TRUE (ports.events.empty());
}

TEST_F (TamrinctlWithTheWindow, TalksOnlyToTheWindowItCheckedWhenTheNameChangesHandsMidway)
{
    startWindow (stereo4, true);

    // Another program queued for the window's name, holding values of its own.
    RecordingMidiPorts impostorsPorts;
    AmplifierLink impostorsLink (impostorsPorts, Routing { true, 10, 10, 10 });
    juce::String whyNot;
    auto impostorsConnection = BusConnection::toSessionBus (whyNot);
    ASSERT_NE (impostorsConnection, nullptr) << whyNot;
    AmplifierBusObject impostor (*impostorsConnection, impostorsLink);
    auto queued = false;
    impostorsConnection->requestName (BusNames::service, [&queued]
                                      { queued = true; });

    for (int i = 0; i < 5000 && ! queued; ++i)
        deliverPendingMessages (1);

    ASSERT_TRUE (queued);

    // As the window takes the change it lets go of the name, before it answers:
    // the bus hands the name on before tamrinctl hears the answer. Held at that
    // moment, whatever tamrinctl asks after its check is asked of the impostor
    // if it goes by the name.
    struct LetGoOfTheName : AmplifierLink::Listener
    {
        sd_bus* bus = nullptr;
        bool done = false;

        void amplifierRoutingChanged() override
        {
            if (! std::exchange (done, true))
                sd_bus_release_name_async (bus, nullptr, BusNames::service, nullptr, nullptr);
        }
    } letGo;

    letGo.bus = connection->get();
    link->addListener (&letGo);
    auto run = tamrinctl ("split 3 6");
    link->removeListener (&letGo);

    // The daemon tells the impostor that the name is its own; that word may come after tamrinctl has ended.
    for (int i = 0; i < 5000 && ! impostorsConnection->ownsName(); ++i)
        deliverPendingMessages (1);

    EXPECT_TRUE (letGo.done);
    EXPECT_TRUE (impostorsConnection->ownsName()) << "the name did not change hands";
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, "TAMRIN Sim: Split, channel 1 3 dB, channel 2 6 dB\n");
    EXPECT_EQ (impostorsLink.getRouting(), (Routing { true, 10, 10, 10 }));
}
