#pragma once

#include "linux/bus/BusCall.h"

/** Serves a bus connection where no event loop runs yet (a second launch in
    its start-up, a console tool), until what is waited for has come, the
    deadline passes or a quit request arrives: a byte on the quit signals'
    pipe ends the wait at once.

    One deadline covers all that happens through it: connecting, the bus's
    greeting, matches and every call.

    Linux only.
*/
class BusWait
{
public:
    /** Opens the user's session bus without waiting for it: connecting and the
        greeting go on while calls are made. Null, with the reason, when there is none.
    */
    static sd_bus* openSessionBus (juce::String& whyNot);

    /** deadline: a juce::Time::getMillisecondCounter() value; quitPipe: read
        end of the quit signals' pipe, or -1.
    */
    BusWait (sd_bus* bus, juce::uint32 deadline, int quitPipe = -1);

    enum class Ended
    {
        done,
        deadline,
        interrupted,
        busFailed
    };

    /** Serves the connection until `done` is true, or `wakeAt` (at most the deadline) has come. */
    Ended until (const std::function<bool()>& done, juce::uint32 wakeAt);
    Ended until (const std::function<bool()>& done) { return until (done, deadline); }

    /** Sends the call (its reference stays the caller's) and waits for how it ends. */
    BusCall::Reply call (sd_bus_message* message);

    /** Milliseconds left until the deadline; 0 once it has passed. */
    juce::uint32 millisecondsLeft() const;

    /** The signal that interrupted the wait; 0 when none did. */
    int getSignal() const noexcept { return signalNumber; }

    /** Why the connection failed, as sd-bus says it; empty while it has not. */
    const juce::String& whyTheBusFailed() const noexcept { return busFault; }

    /** True once the bus has finished its greeting. */
    bool busAnswered() const;

    juce::uint32 getDeadline() const noexcept { return deadline; }

private:
    sd_bus* const bus;
    const juce::uint32 deadline;
    const int quitPipe;
    int signalNumber = 0;
    juce::String busFault;
    BusCall* current = nullptr;
};
