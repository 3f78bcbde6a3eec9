/*
 * Drives an sd-bus connection from a plain poll loop on the calling thread. Each round of until()
 * first handles all that sd-bus has ready, then sleeps until the socket, the quit pipe, sd-bus's
 * own timeout or the wake-up time ends the sleep. call() runs a BusCall through that loop and
 * turns the way the wait ended into the call's ending. A connection failure is remembered, so
 * later waits end at once.
 */
#include "BusWait.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace
{
uint64_t monotonicMicroseconds()
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (uint64_t) now.tv_sec * 1000000 + (uint64_t) now.tv_nsec / 1000;
}

// A closing connection hands each waiting call an answer of its own making, one a turn.
constexpr int closingTurns = 1000;
} // namespace

sd_bus* BusWait::openSessionBus (juce::String& whyNot)
{
    sd_bus* bus = nullptr;

    // No medium: no address to find one at (neither DBUS_SESSION_BUS_ADDRESS nor $XDG_RUNTIME_DIR/bus).
    if (auto result = sd_bus_open_user (&bus); result < 0)
    {
        whyNot = result == -ENOMEDIUM ? juce::String ("there is no session bus")
                                      : "there is no session bus (" + juce::String (strerror (-result)) + ")";
        return nullptr;
    }

    return bus;
}

BusWait::BusWait (sd_bus* b, juce::uint32 due, int pipe)
    : bus (b)
    , deadline (due)
    , quitPipe (pipe)
{
}

juce::uint32 BusWait::millisecondsLeft() const
{
    auto now = juce::Time::getMillisecondCounter();
    return now < deadline ? deadline - now : 0;
}

bool BusWait::busAnswered() const
{
    return sd_bus_is_ready (bus) > 0;
}

BusWait::Ended BusWait::until (const std::function<bool()>& done, juce::uint32 wakeAt)
{
    // Ended::deadline therefore also reports an earlier wakeAt; millisecondsLeft() tells the two
    // apart.
    wakeAt = juce::jmin (wakeAt, deadline);

    for (;;)
    {
        if (busFault.isNotEmpty())
            return Ended::busFailed;

        for (;;)
        {
            // Asked before each step, so the wait stops at the awaited message and leaves later
            // ones queued.
            if (done())
                return Ended::done;

            auto result = sd_bus_process (bus, nullptr);

            if (result < 0)
            {
                busFault = strerror (-result);

                // What still waits is answered by the connection itself as it closes.
                for (int turn = 0; turn < closingTurns && sd_bus_process (bus, nullptr) > 0; ++turn)
                {
                }

                // Closing may itself have completed what was awaited, and that counts before the
                // failure.
                return done() ? Ended::done : Ended::busFailed;
            }

            if (result == 0)
                break;
        }

        if (current != nullptr)
            current->noteWritten();

        auto now = juce::Time::getMillisecondCounter();

        if (now >= wakeAt)
            return Ended::deadline;

        auto waitMs = (int) (wakeAt - now);
        uint64_t busTimeout = 0;

        if (sd_bus_get_timeout (bus, &busTimeout) > 0 && busTimeout != UINT64_MAX)
        {
            auto nowUs = monotonicMicroseconds();
            // sd-bus gives an absolute monotonic time. Rounding up keeps poll from waking early
            // and spinning: 1500 us left becomes 2 ms, and a time already past becomes 0.
            waitMs = juce::jmin (waitMs, busTimeout > nowUs ? (int) ((busTimeout - nowUs + 999) / 1000) : 0);
        }

        pollfd fds[2] = { { sd_bus_get_fd (bus), (short) juce::jmax (0, sd_bus_get_events (bus)), 0 },
                          { quitPipe, POLLIN, 0 } };

        // After EINTR, revents is still zero from its initialisation, so the loop simply goes
        // round again.
        if (poll (fds, quitPipe >= 0 ? 2 : 1, waitMs) < 0 && errno != EINTR)
            return Ended::busFailed;

        if (quitPipe >= 0 && (fds[1].revents & POLLIN) != 0)
        {
            unsigned char byte = 0;

            if (read (quitPipe, &byte, 1) == 1)
                signalNumber = byte;

            return Ended::interrupted;
        }
    }
}

BusCall::Reply BusWait::call (sd_bus_message* message)
{
    BusCall pending (bus, message, deadline);
    current = &pending;
    auto ended = until ([&pending]
                        { return pending.isOver(); });
    // The pointer must not outlive `pending`, which is local to this function.
    current = nullptr;

    if (ended == Ended::deadline)
        pending.endAtDeadline();
    else if (ended == Ended::interrupted)
        pending.interrupt();
    else if (ended == Ended::busFailed)
        pending.endWithTheBus (busFault);

    auto reply = pending.getReply();

    // The connection's own error replaces the reason carried by an answer made while closing.
    if (reply.ending == BusCall::Reply::Ending::busFailed && busFault.isNotEmpty())
        reply.why = busFault;

    return reply;
}
