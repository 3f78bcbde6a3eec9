// A launch reaching the open window on a session bus of the test's own: what
// Activate hands the window, what Open and ActivateAction answer, and the
// second launch's call, which goes only to the window itself.

#include "linux/instance/ApplicationBusObject.h"
#include "linux/instance/WindowActivationCall.h"
#include "testing/BusClient.h"
#include "testing/CaseTable.h"
#include "testing/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace
{
// A program of the test's own: the handover is any program's.
const ProgramIdentity launchedProgram { "Test Program", "test-program", "com.example.TestProgram", "/com/example/TestProgram", "Example" };

/** The window, as far as the bus object sees it: each startup id it was asked to come forward with. */
struct ActivatedWindow : ApplicationBusObject::Listener
{
    void activationRequested (const juce::String& startupId) override { startupIds.add (startupId); }

    juce::StringArray startupIds;
};

void runMessageLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

class ApplicationOnTheBus : public ::testing::Test
{
protected:
    PrivateSessionBus daemon;
    std::unique_ptr<BusConnection> connection;
    ActivatedWindow window;
    std::unique_ptr<ApplicationBusObject> object;

    void SetUp() override
    {
        // A fatal failure here skips the test's body but not TearDown, which may then find object
        // and connection still null.
        ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";

        juce::String whyNot;
        connection = BusConnection::toSessionBus (whyNot);
        ASSERT_NE (connection, nullptr) << whyNot;
        object = std::make_unique<ApplicationBusObject> (*connection, window, launchedProgram);
    }

    void TearDown() override
    {
        // The object was built on the connection, so it has to go while the connection still
        // exists.
        object = nullptr;
        connection = nullptr;
    }

    // Asks for the program's name and runs the loop until the connection owns it, for at most 5000
    // turns of about a millisecond. A failed ASSERT leaves only this helper; the test that called
    // it carries on.
    void takeTheName()
    {
        connection->requestName (launchedProgram.busName.toRawUTF8());

        for (int i = 0; i < 5000 && ! connection->ownsName(); ++i)
            runMessageLoop (1);

        ASSERT_TRUE (connection->ownsName());
    }

    /** A second launch's call, made from another thread while this one serves the
        window as its message loop would; `meanwhile` runs a tenth of a second in.
    */
    juce::Result launchAgain (int windowProcess, const juce::String& startupId, double patienceSeconds, std::function<void()> meanwhile = {})
    {
        // Written by the launch thread before it sets done and read here after join, so it needs
        // no lock of its own.
        auto result = juce::Result::fail ("no answer");
        std::atomic<bool> done { false };
        // The call blocks until the window answers, and the window is served by this thread's
        // loop: made here, it would wait for an answer that nobody could give.
        std::thread launch ([&]
                            {
                                result = WindowActivationCall::activate (launchedProgram, windowProcess, startupId, -1, juce::RelativeTime::seconds (patienceSeconds));
                                done = true; });

        for (int ms = 0; ! done; ++ms)
        {
            runMessageLoop (1);

            // Turn 100 comes about 100 ms in, once. A call that has finished by then ends the
            // loop, and `meanwhile` does not run.
            if (ms == 100 && meanwhile)
                meanwhile();
        }

        launch.join();
        return result;
    }
};

struct ActivateCase
{
    const char* name;
    // Appends the a{sv} argument of Activate; in sd-bus the number after the signature counts the
    // entries of the array.
    std::function<void (sd_bus_message*)> platformData;
    const char* startupId; // as the window is handed it
};

// GoogleTest finds this by its argument's type and names the row in a failure, instead of dumping
// the struct's bytes.
void PrintTo (const ActivateCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const ActivateCase activateCases[] = {
    { "TheDesktopStartupId",       [] (sd_bus_message* m) { sd_bus_message_append (m, "a{sv}", 1, "desktop-startup-id", "s", "launcher-1_TIME42"); }, "launcher-1_TIME42" },
    { "NoPlatformData",            [] (sd_bus_message* m) { sd_bus_message_append (m, "a{sv}", 0); }, "" },
    { "AnActivationTokenAlone",    [] (sd_bus_message* m) { sd_bus_message_append (m, "a{sv}", 1, "activation-token", "s", "token-7"); }, "token-7" },
    { "TheStartupIdBeforeAToken",  [] (sd_bus_message* m) { sd_bus_message_append (m, "a{sv}", 2, "desktop-startup-id", "s", "id-8", "activation-token", "s", "token-7"); }, "id-8" },
    { "ATokenBeforeTheStartupId",  [] (sd_bus_message* m) { sd_bus_message_append (m, "a{sv}", 2, "activation-token", "s", "token-7", "desktop-startup-id", "s", "id-8"); }, "id-8" },
    { "AStartupIdOfTheWrongType",  [] (sd_bus_message* m) { sd_bus_message_append (m, "a{sv}", 1, "desktop-startup-id", "u", 42u); }, "" },
    { "OtherEntriesArePassedOver", [] (sd_bus_message* m) { sd_bus_message_append (m, "a{sv}", 3, "pid", "i", 7, "files", "as", 2, "a", "b", "desktop-startup-id", "s", "id-9"); }, "id-9" },
};
// clang-format on

using ActivateOnTheBus = CaseTable<ApplicationOnTheBus, ActivateCase>;
} // namespace

TEST_P (ActivateOnTheBus, HandsTheWindowTheLaunchsStartupId)
{
    takeTheName();
    BusClient launcher (launchedProgram.busName.toStdString(), launchedProgram.objectPath.toStdString());
    auto answer = launcher.call (ApplicationBusObject::interfaceName, "Activate", GetParam().platformData);

    EXPECT_EQ (answer.error, "");
    // The whole list is compared, so the window must have been asked exactly once. A launch
    // without a usable id still counts: the list then holds one empty string and is not itself
    // empty. With both entries present, id-8 wins over token-7 whichever comes first.
    EXPECT_EQ (window.startupIds, juce::StringArray (GetParam().startupId));
}

INSTANTIATE_TEST_SUITE_P (Application,
                          ActivateOnTheBus,
                          ::testing::ValuesIn (activateCases),
                          ByRowName());

TEST_F (ApplicationOnTheBus, OpenAndActivateActionAreRefusedWithAReason)
{
    takeTheName();
    BusClient launcher (launchedProgram.busName.toStdString(), launchedProgram.objectPath.toStdString());

    // One URI, then platform data with no entries: the 1 and the 0 are array counts.
    // ActivateAction below likewise gets a name, no parameters and no platform data.
    auto open = launcher.call (ApplicationBusObject::interfaceName, "Open", [] (sd_bus_message* m)
                               { sd_bus_message_append (m, "asa{sv}", 1, "file:///tmp/a.settings", 0); });
    auto action = launcher.call (ApplicationBusObject::interfaceName, "ActivateAction", [] (sd_bus_message* m)
                                 { sd_bus_message_append (m, "sava{sv}", "quit", 0, 0); });

    EXPECT_EQ (open.error, "org.freedesktop.DBus.Error.NotSupported: Test Program opens no files");
    EXPECT_EQ (action.error, "org.freedesktop.DBus.Error.NotSupported: Test Program has no action \"quit\"");
    EXPECT_TRUE (window.startupIds.isEmpty());
}

TEST_F (ApplicationOnTheBus, ASecondLaunchBringsTheWindowThatHoldsTheLockForward)
{
    takeTheName();

    // The test's process is window and launch at once: it owns the name, and its own id is given
    // as the lock holder's, so the two agree.
    auto result = launchAgain (getpid(), "launcher-1_TIME42", 2.0);

    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (window.startupIds, juce::StringArray ("launcher-1_TIME42"));
}

TEST_F (ApplicationOnTheBus, ASecondLaunchWaitsForAWindowThatIsStillTakingItsName)
{
    // The name is still free when the call starts; it is asked for about 100 ms in, well within
    // the five seconds of patience. takeTheName is not needed, as launchAgain's loop keeps serving
    // the connection while the request is granted.
    auto result = launchAgain (getpid(), "", 5.0, [this]
                               { connection->requestName (launchedProgram.busName.toRawUTF8()); });

    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (window.startupIds, juce::StringArray (""));
}

TEST_F (ApplicationOnTheBus, ASecondLaunchAsksNoOtherProgramThatHoldsTheName)
{
    takeTheName();

    // The lock says process 1 is the window; the name here is this process's.
    auto result = launchAgain (1, "launcher-1_TIME42", 0.2);

    EXPECT_EQ (result.getErrorMessage(), "com.example.TestProgram on the session bus belongs to process " + juce::String (getpid()) + ", not to the window's, 1");
    EXPECT_TRUE (window.startupIds.isEmpty());
}

TEST_F (ApplicationOnTheBus, ASecondLaunchSaysWhyWhenTheWindowCannotBeReached)
{
    // Nobody has taken the name in this test, so the 0.2 seconds of patience run out.
    EXPECT_EQ (launchAgain (getpid(), "", 0.2).getErrorMessage(), "it is not on the session bus");
    // Zero is what UserInstanceLock::getHolderProcessId gives when the lock has no holder; it gets
    // a reason of its own.
    EXPECT_EQ (launchAgain (0, "", 5.0).getErrorMessage(), "which process holds the window's instance lock is not known");

    // A bus address where no bus is, and none at all (ssh, a bare console).
    auto address = daemon.getAddress();
    // Kept because it is unset below. launchAgain joins its thread before it returns, so the
    // environment changes between calls and not during one.
    auto runtimeFolder = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    setenv ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    auto busGone = launchAgain (getpid(), "", 0.2).getErrorMessage();
    unsetenv ("DBUS_SESSION_BUS_ADDRESS");
    // Without an address sd-bus tries the bus socket in XDG_RUNTIME_DIR, so both variables have to
    // go for there to be no bus at all.
    unsetenv ("XDG_RUNTIME_DIR");
    auto noBus = launchAgain (getpid(), "", 0.2).getErrorMessage();
    setenv ("DBUS_SESSION_BUS_ADDRESS", address.toRawUTF8(), 1);

    if (runtimeFolder.isNotEmpty())
        setenv ("XDG_RUNTIME_DIR", runtimeFolder.toRawUTF8(), 1);

    EXPECT_EQ (busGone, "there is no session bus (No such file or directory)");
    EXPECT_EQ (noBus, "there is no session bus");
    EXPECT_TRUE (window.startupIds.isEmpty());
}
