/*
 * Carries termination signals out of the signal handler and into the message loop through a
 * non-blocking pipe. The handler writes one byte; the loop's descriptor watcher then empties the
 * pipe and runs the callback. The write end sits in a file-level variable because a handler is
 * given no object pointer, so one instance at a time can be served. Outside Linux and BSD the
 * callback is only stored.
 */
#include "QuitSignals.h"

#include "linux/loop/LoopDescriptor.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
// The only thing a signal handler may safely do here is write to a pipe.
volatile std::sig_atomic_t signalWriteEnd = -1;

void forwardSignal (int signalNumber)
{
    // The write may change errno, which the interrupted code may be about to read.
    auto savedErrno = errno;
    auto byte = (char) signalNumber;
    [[maybe_unused]] auto written = write (signalWriteEnd, &byte, 1);
    errno = savedErrno;
}

const int quitSignalNumbers[] = { SIGTERM, SIGINT, SIGHUP };
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuitRequested)
    : onQuit (std::move (onQuitRequested))
{
    if (pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    signalWriteEnd = pipeEnds[1];

    readEnd = std::make_unique<LoopDescriptor> (
        pipeEnds[0],
        [this]
        {
            char bytes[16];

            // Emptying the pipe turns signals that arrived together into one call; being
            // non-blocking, the read fails once nothing is left, which ends the loop.
            while (read (pipeEnds[0], bytes, sizeof (bytes)) > 0)
            {
            }

            onQuit();
        },
        POLLIN);

    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);

    for (auto signalNumber : quitSignalNumbers)
    {
        // A hang-up that the starter chose to ignore (nohup) stays ignored.
        struct sigaction inherited = {};

        if (signalNumber == SIGHUP && sigaction (signalNumber, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;

        sigaction (signalNumber, &action, nullptr);
    }
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] < 0)
        return;

    // Handlers go before the pipe closes, so that a later signal does not write to a closed or
    // reused descriptor.
    for (auto signalNumber : quitSignalNumbers)
    {
        struct sigaction current = {};

        if (sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler == forwardSignal)
            std::signal (signalNumber, SIG_DFL);
    }

    readEnd = nullptr;
    signalWriteEnd = -1;
    close (pipeEnds[0]);
    close (pipeEnds[1]);
}

#else

// Elsewhere the framework delivers the system's quit request itself.
QuitSignals::QuitSignals (std::function<void()> onQuitRequested)
    : onQuit (std::move (onQuitRequested))
{
}

QuitSignals::~QuitSignals() = default;

#endif
