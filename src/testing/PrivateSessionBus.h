#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

/** A session bus of the test's own: a dbus-daemon started for the life of the
    object, DBUS_SESSION_BUS_ADDRESS pointing at it meanwhile.
*/
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        if (auto* old = std::getenv ("DBUS_SESSION_BUS_ADDRESS"))
            previous = old;

        int ends[2] = { -1, -1 };

        if (pipe (ends) != 0)
            return;

        daemon = fork();

        if (daemon == 0)
        {
            dup2 (ends[1], 3);
            execlp ("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3", (char*) nullptr);
            _exit (127);
        }

        close (ends[1]);

        // One line: the address, once the daemon listens.
        char c = 0;

        while (daemon > 0 && read (ends[0], &c, 1) == 1 && c != '\n')
            address << c;

        close (ends[0]);

        if (address.isNotEmpty())
            setenv ("DBUS_SESSION_BUS_ADDRESS", address.toRawUTF8(), 1);
    }

    ~PrivateSessionBus()
    {
        if (daemon > 0)
        {
            resume();
            kill (daemon, SIGTERM);
            waitpid (daemon, nullptr, 0);
        }

        if (previous.isNotEmpty())
            setenv ("DBUS_SESSION_BUS_ADDRESS", previous.toRawUTF8(), 1);
        else
            unsetenv ("DBUS_SESSION_BUS_ADDRESS");
    }

    /** Empty when the daemon could not be started. */
    juce::String getAddress() const { return address; }

    /** The daemon stops answering anyone, as a hung one does, until resumed. */
    void pause() { kill (daemon, SIGSTOP); }
    void resume() { kill (daemon, SIGCONT); }

private:
    juce::String previous, address;
    pid_t daemon = -1;

    JUCE_DECLARE_NON_COPYABLE (PrivateSessionBus)
};
