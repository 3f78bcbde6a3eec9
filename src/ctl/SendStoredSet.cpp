/*
 * Carries the stored routing from the settings file to the amplifier and puts what happened into
 * words and an exit status. sendStoredSet works in a fixed order (lock, read, change, save, send)
 * and returns at the first step that ends the attempt, so each later step can rely on the earlier
 * ones. It writes no error itself: the result travels in a SendOutcome, which reportOutcome turns
 * into a message and a status. The remaining functions supply wording that these messages share
 * with the other commands.
 */
#include "SendStoredSet.h"

#include "amplifier/AmplifierLink.h"
#include "ctl/ExitStatus.h"
#include "ctl/WaitTime.h"
#include "linux/instance/UserInstanceLock.h"
#include "session/TamrinIdentity.h"
#include "settings/StoredRouting.h"

namespace
{
// Prints what would be sent, one message a line, as a MIDI monitor shows it.
class MonitorPort final : public MidiOutputPort
{
public:
    explicit MonitorPort (std::ostream& o)
        : out (o)
    {
    }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        juce::StringArray bytes;

        // Each byte becomes two digits: 10 gives "a", is padded to "0a" and ends as "0A".
        for (int i = 0; i < message.getRawDataSize(); ++i)
            bytes.add (juce::String::toHexString (message.getRawData()[i]).paddedLeft ('0', 2).toUpperCase());

        out << bytes.joinIntoString (" ") << "\n";
    }

private:
    std::ostream& out;
};

using Result = SendOutcome::Result;
} // namespace

SendOutcome sendStoredSet (const Invocation& invocation, Console& console, const std::function<void (Routing&)>& change, juce::uint32 deadline)
{
    SendOutcome outcome { Result::sent, {}, {}, {} };
    StoredRouting stored;

    // A dry run takes no lock, so the deadline plays no part in it and a lock held elsewhere does
    // not stop it.
    if (invocation.dryRun)
    {
        if (! stored.open())
            return { Result::unreadable, {}, {}, whyUnreadable (stored) };

        outcome.routing = stored.read();

        // apply passes an empty function, and calling that would throw std::bad_function_call.
        if (change)
            change (outcome.routing);

        MonitorPort monitor (console.out);
        // Built after the change, so the printed messages carry the new values while the file
        // keeps the old ones.
        AmplifierLink (console.ports, outcome.routing, invocation.portFragment).sendFullSetThrough (monitor);
        return outcome;
    }

    // Held until the values are stored and sent, so that no window starts in between.
    UserInstanceLock lock (tamrinIdentity());

    // Only taken goes on to the file. The lock is a local object, so it lasts through the save and
    // the send, whichever return ends them.
    switch (lock.tryToTakeForAMoment (deadline))
    {
        case UserInstanceLock::MomentResult::taken:
            break;
        case UserInstanceLock::MomentResult::heldByWindow:
            return { Result::windowIsOpen, {}, {}, {} };
        case UserInstanceLock::MomentResult::busy:
            return { Result::busy, {}, {}, {}, lock.getBusyHolder() };
        case UserInstanceLock::MomentResult::unusable:
            return { Result::lockUnusable, {}, {}, lock.getProblem() };
    }

    // Opened only once the lock is held: if two commands read the file at the same time, the later
    // save would write back old values over the other's change.
    if (! stored.open())
        return { Result::unreadable, {}, {}, whyUnreadable (stored) };

    outcome.routing = stored.read();

    if (change)
    {
        change (outcome.routing);

        // Saved only where a value changed: otherwise the file stays untouched.
        if (auto saved = stored.write (outcome.routing); saved.failed())
            return { Result::notSaved, outcome.routing, {}, saved.getErrorMessage() };
    }

    AmplifierLink amplifier (console.ports, outcome.routing, invocation.portFragment);

    // Connecting also sends the set, so no separate send follows. With noAmplifier the port's name
    // stays empty, and reportOutcome quotes the fragment instead.
    switch (amplifier.connectToAmplifier())
    {
        case AmplifierLink::Connection::sent:
            outcome.portName = amplifier.getOpenPortName();
            break;
        case AmplifierLink::Connection::noAmplifier:
            outcome.result = Result::noAmplifier;
            break;
        case AmplifierLink::Connection::refused:
            outcome.result = Result::refused;
            // The port did not open, so its name comes from the list, at the index that was
            // selected.
            outcome.portName = amplifier.getListedPorts()[amplifier.getSelectedPort()].name;
            break;
    }

    return outcome;
}

int reportOutcome (const SendOutcome& outcome, const Invocation& invocation, Console& console, bool valuesStored)
{
    auto& err = console.err;
    // Added only for noAmplifier and refused, which are reached after a successful save.
    auto stored = valuesStored ? " (the values are stored: apply or watch sends them later)" : "";

    switch (outcome.result)
    {
        case Result::sent:
            // A dry run leaves portName empty, so this line would start with a bare colon.
            if (! invocation.dryRun)
                console.out << outcome.portName << ": " << describe (outcome.routing) << "\n";

            return ExitStatus::done;
        case Result::windowIsOpen:
            err << "tamrinctl: the Tamrin Mirovel window is open: it owns the amplifier and the settings. "
                   "Nothing stored or sent; make the change in the window, or close it first.\n";
            return ExitStatus::windowIsOpen;
        case Result::busy:
            err << "tamrinctl: the settings stayed locked"
                << (outcome.lockHolder != 0 ? " by process " + juce::String (outcome.lockHolder) : juce::String())
                << " (another tamrinctl?) beyond the wait of " << waitInWords() << " in all: nothing stored or sent\n";
            return ExitStatus::noAnswer;
        case Result::lockUnusable:
            err << "tamrinctl: " << outcome.reason << ": nothing stored or sent\n";
            return ExitStatus::failure;
        case Result::unreadable:
            err << "tamrinctl: cannot read the settings file " << settingsFile().getFullPathName() << ": " << outcome.reason << "\n"
                << "tamrinctl: nothing stored or sent; fix or remove the file\n";
            return ExitStatus::failure;
        case Result::notSaved:
            err << "tamrinctl: could not save the settings to " << settingsFile().getFullPathName() << ": " << outcome.reason << "; nothing sent\n";
            return ExitStatus::failure;
        case Result::noAmplifier:
            // The call prints its own message when it returns true, so only one of the two
            // appears.
            if (! saidThereIsNoMidiSystem (console, juce::String ("nothing sent") + stored))
                err << "tamrinctl: no MIDI output port's name contains \"" << invocation.portFragment << "\": nothing sent" << stored << "\n";

            return ExitStatus::noAmplifier;
        case Result::refused:
            err << "tamrinctl: could not open the port " << outcome.portName << ": nothing sent" << stored << "\n";
            return ExitStatus::failure;
    }

    // Every case above returns, so only a value outside the enumeration gets here.
    return ExitStatus::failure;
}

bool saidThereIsNoMidiSystem (Console& console, const juce::String& consequence)
{
    auto error = console.ports.getSystemError();

    if (error.isEmpty())
        return false;

    console.err << "tamrinctl: no MIDI system: " << error << (consequence.isNotEmpty() ? "; " + consequence : juce::String()) << "\n";
    return true;
}

juce::String describe (const Routing& routing)
{
    auto text = juce::String (AmplifierParameters::modeOf (routing.stereoMode).name);
    // The count decides the wording: a single level of 3 reads "level 3 dB", while two or more
    // each carry their own words.
    auto levels = AmplifierParameters::levelsOf (routing.stereoMode);

    // A mode's only level is its level; several are told apart.
    for (auto* level : levels)
        text << ", " << (levels.size() == 1 ? "level" : level->inWords) << " " << routing.*level->field << " dB";

    return text;
}

juce::String whyUnreadable (const StoredRouting& stored)
{
    // An empty reason is replaced, so that the caller's message does not end at its colon.
    auto reason = stored.findWhyUnreadable();
    return reason.isNotEmpty() ? reason : "it did not load";
}

juce::File settingsFile()
{
    return StoredRouting().getFile();
}
