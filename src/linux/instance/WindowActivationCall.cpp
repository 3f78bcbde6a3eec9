/*
 * Asks the open window over the session bus to activate itself, and turns a failure into a
 * sentence a person can read. The call first subscribes to changes of the name's owner, then
 * loops: it looks up the owner and that owner's process id, and calls the window only if the
 * process is the one holding the instance lock. Otherwise it waits for another change of owner
 * until the patience runs out. One BusWait carries the overall deadline and the quit pipe through
 * all the questions.
 */
#include "WindowActivationCall.h"

#include "linux/bus/BusWait.h"
#include "linux/instance/ApplicationBusObject.h"

#include <cstring>

namespace
{
using Ending = BusCall::Reply::Ending;

// Owns the connection and the match on it, so that every return from activate releases both.
struct Bus
{
    // Nothing is flushed: a stalled bus must not hold up the end.
    ~Bus()
    {
        sd_bus_slot_unref (match);
        sd_bus_close_unref (bus);
    }

    sd_bus* bus = nullptr;
    sd_bus_slot* match = nullptr;
};

juce::String inSeconds (juce::RelativeTime time)
{
    return juce::String (time.inSeconds(), 0) + " s";
}

/** Why a wait or a call ended without what it waited for. */
juce::String explain (const BusWait& wait, Ending ending, const juce::String& why, bool askingTheWindow, juce::RelativeTime budget)
{
    switch (ending)
    {
        case Ending::interrupted:
        {
            // sigabbrev_np gives the name without its prefix, TERM for SIGTERM, and null for a
            // signal it does not know.
            auto* name = sigabbrev_np (wait.getSignal());
            return "the launch was ended by " + (name != nullptr ? "SIG" + juce::String (name) : juce::String ("a signal")) + " while it waited for the session bus";
        }
        case Ending::busFailed:
            return "the session bus failed (" + why + ")";
        case Ending::noAnswer:
            // The window is blamed only if it was the one asked and the bus has answered;
            // otherwise the silence may be the bus's own.
            if (askingTheWindow && wait.busAnswered())
                return "the window did not answer within " + inSeconds (budget);

            return "the session bus did not answer within " + inSeconds (budget);
        case Ending::peerLeft:
            return "the window ended before it answered";
        case Ending::noSuchPeer:
            return "the window left the session bus before it was asked";
        case Ending::refused:
        case Ending::answered:
            break;
    }

    return "the window did not answer: " + why;
}

// The caller owns the message returned and must unref it.
sd_bus_message* askTheBus (sd_bus* bus, const char* member, const char* argument)
{
    sd_bus_message* question = nullptr;
    sd_bus_message_new_method_call (bus, &question, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", member);
    sd_bus_message_append (question, "s", argument);
    return question;
}

/** The bus's answer to one question about a name; the reply, or how it ended. */
BusCall::Reply ask (BusWait& wait, sd_bus* bus, const char* member, const char* argument)
{
    auto* question = askTheBus (bus, member, argument);
    auto reply = wait.call (question);
    sd_bus_message_unref (question);
    return reply;
}

// Addressed to the owner found by the lookup, not to the well-known name, so that a process taking
// the name over after the check does not receive the call.
sd_bus_message* activateCall (sd_bus* bus, const juce::String& owner, const juce::String& objectPath, const juce::String& startupId)
{
    sd_bus_message* call = nullptr;

    sd_bus_message_new_method_call (bus, &call, owner.toRawUTF8(), objectPath.toRawUTF8(), ApplicationBusObject::interfaceName, "Activate");
    sd_bus_message_open_container (call, 'a', "{sv}");

    // The dictionary is sent even without an id, only empty, because the method's signature
    // requires it.
    if (startupId.isNotEmpty())
        sd_bus_message_append (call, "{sv}", "desktop-startup-id", "s", startupId.toRawUTF8());

    sd_bus_message_close_container (call);
    return call;
}
} // namespace

juce::Result WindowActivationCall::activate (const ProgramIdentity& program, int windowProcess, const juce::String& startupId, int quitPipe, juce::RelativeTime patience, juce::RelativeTime budget)
{
    // Without a known holder no owner of the name could be checked against it, so the bus is not
    // even opened.
    if (windowProcess <= 0)
        return juce::Result::fail ("which process holds the window's instance lock is not known");

    juce::String noBus;
    Bus connection;

    if (connection.bus = BusWait::openSessionBus (noBus); connection.bus == nullptr)
        return juce::Result::fail (noBus);

    auto* bus = connection.bus;
    auto start = juce::Time::getMillisecondCounter();
    // Both limits count from the same start: patience bounds the wait for the right owner to
    // appear, budget the exchange as a whole.
    auto patienceEnds = start + (juce::uint32) patience.inMilliseconds();
    BusWait wait (bus, start + (juce::uint32) budget.inMilliseconds(), quitPipe);
    auto fail = [&] (Ending ending, const juce::String& why, bool askingTheWindow)
    { return juce::Result::fail (explain (wait, ending, why, askingTheWindow, budget)); };

    // Told of every new owner of the name from here on, so that none slips past
    // between two looks; the bus has it before it answers the first question.
    auto rule = juce::String ("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") + program.busName + "'";
    bool ownerChanged = false;

    sd_bus_add_match_async (
        bus,
        &connection.match,
        rule.toRawUTF8(),
        [] (sd_bus_message*, void* changed, sd_bus_error*)
        {
            *static_cast<bool*> (changed) = true;
            return 0;
        },
        nullptr,
        &ownerChanged);

    for (;;)
    {
        // Cleared before the questions, not after them: a change that arrives while they are being
        // asked stays recorded, and the wait below sees it.
        ownerChanged = false;
        juce::String owner;
        uint32_t ownerProcess = 0;
        const char* text = nullptr;

        auto named = ask (wait, bus, "GetNameOwner", program.busName.toRawUTF8());

        // A name without an owner is no failure here: owner stays empty, and the wait below gives
        // the window time to take the name.
        if (named.wasAnswered() && sd_bus_message_read (named.message.get(), "s", &text) >= 0)
            owner = text;
        else if (named.ending != Ending::noSuchPeer)
            return fail (named.ending, named.why, false);

        if (owner.isNotEmpty())
        {
            // The owner may leave between the two questions; its process id then stays 0, which
            // cannot match windowProcess.
            auto process = ask (wait, bus, "GetConnectionUnixProcessID", owner.toRawUTF8());

            if (process.wasAnswered())
                sd_bus_message_read (process.message.get(), "u", &ownerProcess);
            else if (process.ending != Ending::noSuchPeer)
                return fail (process.ending, process.why, false);
        }

        // If process 4200 holds the lock but 4100 owns the name, nothing is sent and the loop
        // waits for the name to change hands.
        if (owner.isNotEmpty() && (int) ownerProcess == windowProcess)
        {
            auto* call = activateCall (bus, owner, program.objectPath, startupId);
            auto answered = wait.call (call);
            sd_bus_message_unref (call);

            // Once the window has been asked, the outcome is final; a failed call is not repeated.
            return answered.wasAnswered() ? juce::Result::ok() : fail (answered.ending, answered.why, true);
        }

        switch (wait.until ([&ownerChanged]
                            { return ownerChanged; },
                            patienceEnds))
        {
            case BusWait::Ended::done:
                continue;
            case BusWait::Ended::interrupted:
                return fail (Ending::interrupted, {}, false);
            case BusWait::Ended::busFailed:
                return fail (Ending::busFailed, wait.whyTheBusFailed(), false);
            case BusWait::Ended::deadline:
                // Leaves only the switch; the returns below explain what the last look found.
                break;
        }

        if (owner.isEmpty())
            return juce::Result::fail ("it is not on the session bus");

        if (ownerProcess == 0)
            return juce::Result::fail ("the owner of " + program.busName + " on the session bus left before it could be checked");

        return juce::Result::fail (program.busName + " on the session bus belongs to process " + juce::String (ownerProcess) + ", not to the window's, " + juce::String (windowProcess));
    }
}
