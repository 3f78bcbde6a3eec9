#include "Commands.h"

#include "TamrinVersion.h"
#include "bus/BusNames.h"
#include "ctl/AmplifierWatch.h"
#include "ctl/ExitStatus.h"
#include "ctl/SendStoredSet.h"
#include "ctl/WaitTime.h"
#include "ctl/WindowOnTheBus.h"
#include "linux/instance/UserInstanceLock.h"
#include "midi/MidiPorts.h"
#include "session/QuitSignals.h"
#include "session/TamrinIdentity.h"
#include "settings/StoredRouting.h"

namespace
{
/** A stored level, and what is sent in its place when the amplifier cannot take it. */
juce::String describeLevel (int level)
{
    using namespace AmplifierParameters;

    auto text = juce::String (level) + " dB";

    if (! isLevel (level))
        text << " (outside " << minLevel << " to " << maxLevel << " dB: apply sends " << (int) levelAsDataByte (level) << ")";

    return text;
}

constexpr int windowHasGone = -1;

// The whole wait shares this (WaitTime.h).
constexpr juce::uint32 waitMs = (juce::uint32) waitSeconds * 1000;
const juce::String busTimeout = waitInWords();

juce::uint32 deadlineFromNow()
{
    return juce::Time::getMillisecondCounter() + waitMs;
}

const char* const unreachable = ", so the open Tamrin Mirovel window cannot be reached";

/** The open window on the session bus, if the process that holds the instance
    lock is there under its name. Where it cannot be reached the reason is said,
    and `status` is set where that ends the command; `whyNot` keeps it for show.
*/
std::unique_ptr<WindowOnTheBus> findWindow (Console& console, juce::uint32 deadline, int& status, juce::String& whyNot)
{
    status = ExitStatus::done;
    auto holder = UserInstanceLock::getHolderProcessId (tamrinIdentity());

    // No window runs: no bus is asked, and none can keep the command waiting.
    if (holder == 0)
        return {};

    auto search = WindowOnTheBus::find (holder, deadline);

    switch (search.outcome)
    {
        case WindowOnTheBus::Search::Outcome::found:
            return std::move (search.window);
        case WindowOnTheBus::Search::Outcome::notOnTheBus:
            whyNot = "the open Tamrin Mirovel window is not on the session bus";
            break;
        case WindowOnTheBus::Search::Outcome::busDidNotAnswer:
            console.err << "tamrinctl: the session bus did not answer within " << busTimeout << unreachable << ": nothing stored or sent\n";
            status = ExitStatus::noAnswer;
            break;
        case WindowOnTheBus::Search::Outcome::busFailed:
            whyNot = "the session bus failed (" + search.why + ")" + unreachable;
            console.err << "tamrinctl: " << whyNot << "\n";
            break;
        case WindowOnTheBus::Search::Outcome::nameHeldByAnother:
            whyNot = "another program (process " + juce::String (search.nameOwner) + "), not the open Tamrin Mirovel window, holds the window's name " + BusNames::service + " on the session bus";
            console.err << "tamrinctl: " << whyNot << "; the window takes it once it is free\n";
            break;
    }

    return {};
}

/** A call that did not come back from the window, said as what happened; the
    status, or windowHasGone where the window had left before it got the call.
    A change that left may still be applied: `changing` says so.
*/
int saidWhyTheWindowDidNotAnswer (WindowOnTheBus& window, Console& console, const juce::String& error, const char* verb, bool changing)
{
    using Failure = WindowOnTheBus::Failure;
    auto& err = console.err;
    auto consequence = [changing] (const char* what)
    { return changing ? juce::String ("; the change may still ") + what : juce::String(); };

    switch (window.getFailure())
    {
        case Failure::gone:
            return windowHasGone;
        case Failure::noAnswer:
            if (! window.callWasWritten())
            {
                err << "tamrinctl: the session bus did not take the call within " << busTimeout << unreachable << ": nothing stored or sent\n";
                return ExitStatus::noAnswer;
            }

            err << "tamrinctl: the open Tamrin Mirovel window did not answer within " << busTimeout << consequence ("be applied when it does") << "\n";
            return ExitStatus::noAnswer;
        case Failure::windowLeft:
            err << "tamrinctl: the open Tamrin Mirovel window ended without answering" << consequence ("have been applied and saved as it ended") << "\n";
            return ExitStatus::noAnswer;
        case Failure::busFailed:
            if (! window.callWasWritten())
            {
                err << "tamrinctl: the session bus failed (" << error << ")" << unreachable << ": nothing stored or sent\n";
                return ExitStatus::windowIsOpen;
            }

            err << "tamrinctl: the session bus failed (" << error << ") before the open Tamrin Mirovel window answered" << consequence ("be applied") << "\n";
            return ExitStatus::noAnswer;
        case Failure::refused:
        case Failure::none:
            break;
    }

    err << "tamrinctl: the open Tamrin Mirovel window did not " << verb << ": " << error << "\n";
    return ExitStatus::failure;
}

void printValues (const Routing& routing, Console& console)
{
    console.out << "mode: " << AmplifierParameters::modeOf (routing.stereoMode).name << "\n";

    for (auto& level : AmplifierParameters::levels)
        console.out << level.inWords << " level: " << describeLevel (routing.*level.field) << "\n";
}

/** show, while the window runs: its values as it holds them now. */
int showWindowsValues (WindowOnTheBus& window, Console& console)
{
    juce::String error;
    auto values = window.read (error);

    if (! values.has_value())
        return saidWhyTheWindowDidNotAnswer (window, console, error, "give its values", false);

    printValues (values->routing, console);
    console.out << "held by: the open Tamrin Mirovel window, which saves them to the settings file when it ends\n"
                << "settings file: " << settingsFile().getFullPathName() << "\n"
                << "amplifier port: " << (values->port.isNotEmpty() ? values->port : juce::String ("not connected")) << "\n";

    return ExitStatus::done;
}

/** apply, stereo and split, while the window runs: it takes the change and sends it, as its controls would. */
int sendThroughWindow (WindowOnTheBus& window, std::optional<bool> stereoMode, const Invocation& invocation, Console& console)
{
    juce::String error;
    auto port = stereoMode.has_value() ? window.setRouting (*stereoMode, invocation.levels, error) : window.apply (error);

    if (! port.has_value())
        return saidWhyTheWindowDidNotAnswer (window, console, error, "take the change", true);

    if (port->isEmpty())
    {
        console.err << "tamrinctl: the open Tamrin Mirovel window has no amplifier port open: it holds the values "
                       "and sends them when the amplifier appears\n";
        return ExitStatus::noAmplifier;
    }

    // The change is made: what the window holds afterwards is told as far as it answers.
    if (auto values = window.read (error))
        console.out << *port << ": " << describe (values->routing) << "\n";
    else
        console.out << *port << ": sent\n";

    return ExitStatus::done;
}

/** stereo and split without the window: the file takes the choice, and the amplifier gets the mode's full set. */
int storeAndSend (bool stereoMode, const Invocation& invocation, Console& console, juce::uint32 deadline)
{
    std::vector<int> levels (invocation.levels.begin(), invocation.levels.end());
    auto outcome = sendStoredSet (
        invocation,
        console,
        [stereoMode, &levels] (Routing& routing)
        { routing = AmplifierParameters::withMode (routing, stereoMode, levels); },
        deadline);

    return reportOutcome (outcome, invocation, console, true);
}

/** Through the window when it runs on the session bus; otherwise, or once it has gone, by the file. */
int throughWindowOr (std::optional<bool> stereoMode, const Invocation& invocation, Console& console, const std::function<int (juce::uint32 deadline)>& byTheFile)
{
    auto deadline = deadlineFromNow();

    if (! invocation.dryRun)
    {
        auto status = ExitStatus::done;
        juce::String whyNot;

        if (auto window = findWindow (console, deadline, status, whyNot))
        {
            if (status = sendThroughWindow (*window, stereoMode, invocation, console); status != windowHasGone)
                return status;
        }
        else if (status != ExitStatus::done)
        {
            return status;
        }
    }

    return byTheFile (deadline);
}
} // namespace

namespace Commands
{
int help (const Invocation&, Console& console)
{
    printHelp (console.out);
    return ExitStatus::done;
}

int version (const Invocation&, Console& console)
{
    console.out << "tamrinctl " << tamrinVersion << "\n";
    return ExitStatus::done;
}

int ports (const Invocation& invocation, Console& console)
{
    if (saidThereIsNoMidiSystem (console))
        return ExitStatus::noAmplifier;

    auto outputs = console.ports.getOutputs();
    auto amplifier = findAmplifierPort (outputs, invocation.portFragment);

    for (int i = 0; i < outputs.size(); ++i)
        console.out << (i == amplifier ? "* " : "  ") << outputs.getReference (i).name << "\n";

    return ExitStatus::done;
}

int show (const Invocation& invocation, Console& console)
{
    auto status = ExitStatus::done;
    juce::String whyNot;

    if (auto window = findWindow (console, deadlineFromNow(), status, whyNot))
    {
        if (status = showWindowsValues (*window, console); status != windowHasGone)
            return status;
    }
    else if (status != ExitStatus::done)
    {
        return status;
    }

    // The window runs, but these are not its values.
    if (whyNot.isNotEmpty())
        console.err << "tamrinctl: these are the settings file's values; the open Tamrin Mirovel window, which cannot be reached, may hold others\n";

    StoredRouting stored;
    auto path = stored.getFile().getFullPathName();
    auto readable = stored.open();

    // Only values that were read: an unreadable file may hold anything.
    if (readable)
        printValues (stored.read(), console);
    else
    {
        console.err << "tamrinctl: cannot read the settings file " << path << ": " << whyUnreadable (stored) << "\n";
    }

    auto outputs = console.ports.getOutputs();
    auto amplifier = findAmplifierPort (outputs, invocation.portFragment);

    console.out << "settings file: " << path << "\n"
                << "amplifier port: " << (amplifier >= 0 ? outputs.getReference (amplifier).name : juce::String ("not connected")) << "\n";

    saidThereIsNoMidiSystem (console);
    return readable ? ExitStatus::done : ExitStatus::failure;
}

int apply (const Invocation& invocation, Console& console)
{
    return throughWindowOr ({}, invocation, console, [&] (juce::uint32 deadline)
                            { return reportOutcome (sendStoredSet (invocation, console, {}, deadline), invocation, console, false); });
}

int chooseMode (const Invocation& invocation, Console& console)
{
    jassert (invocation.mode != nullptr);
    auto stereoMode = invocation.mode->stereoMode;

    return throughWindowOr (stereoMode, invocation, console, [&] (juce::uint32 deadline)
                            { return storeAndSend (stereoMode, invocation, console, deadline); });
}

int watch (const Invocation& invocation, Console& console)
{
    if (saidThereIsNoMidiSystem (console, "there is nothing to watch"))
        return ExitStatus::noAmplifier;

    if (! console.ports.announcesChanges())
    {
        console.err << "tamrinctl: this system does not announce its MIDI ports' changes: there is nothing to watch\n";
        return ExitStatus::noAmplifier;
    }

    auto* messageManager = juce::MessageManager::getInstance();
    AmplifierWatch watching (invocation, console);
    QuitSignals quitSignals ([messageManager]
                             { messageManager->stopDispatchLoop(); });

    messageManager->runDispatchLoop();
    return ExitStatus::done;
}
} // namespace Commands
