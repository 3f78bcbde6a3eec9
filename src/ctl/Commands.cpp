#include "Commands.h"

#include "TamrinVersion.h"
#include "bus/BusNames.h"
#include "ctl/AmplifierWatch.h"
#include "ctl/ExitStatus.h"
#include "ctl/SendStoredSet.h"
#include "ctl/WindowOnTheBus.h"
#include "midi/MidiPorts.h"
#include "session/QuitSignals.h"
#include "linux/instance/UserInstanceLock.h"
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

// A window that answers at all answers at once; a hung one, or a hung bus, must not hang a script.
constexpr int busTimeoutMs = 5000;
const juce::String busTimeout = "5 s";

/** The open window on the session bus, if the process that holds the instance
    lock is there under its name. Where it cannot be reached the reason is said,
    and `status` is set where that ends the command.
*/
std::unique_ptr<WindowOnTheBus> findWindow (Console& console, int& status)
{
    status = ExitStatus::done;
    auto holder = UserInstanceLock::getHolderProcessId();

    // No window runs: no bus is asked, and none can keep the command waiting.
    if (holder == 0)
        return {};

    auto search = WindowOnTheBus::find (holder, busTimeoutMs);

    switch (search.outcome)
    {
        case WindowOnTheBus::Search::Outcome::found:
            return std::move (search.window);
        case WindowOnTheBus::Search::Outcome::notOnTheBus:
            break;
        case WindowOnTheBus::Search::Outcome::busDidNotAnswer:
            console.err << "tamrinctl: the session bus did not answer within " << busTimeout
                        << ", so the open Tamrin Mirovel window cannot be reached: nothing stored or sent\n";
            status = ExitStatus::noAnswer;
            break;
        case WindowOnTheBus::Search::Outcome::nameHeldByAnother:
            console.err << "tamrinctl: another program (process " << search.nameOwner << "), not the open Tamrin Mirovel window, holds the window's name "
                        << BusNames::service << " on the session bus; the window takes it once it is free\n";
            break;
    }

    return {};
}

/** A call the window did not answer: it may still take the change when it does. */
int saidTheWindowDidNotAnswer (Console& console, const char* consequence)
{
    console.err << "tamrinctl: the open Tamrin Mirovel window did not answer within " << busTimeout << consequence << "\n";
    return ExitStatus::noAnswer;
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
    {
        if (window.hasGone())
            return windowHasGone;

        if (window.didNotAnswer())
            return saidTheWindowDidNotAnswer (console, "");

        console.err << "tamrinctl: cannot read the open Tamrin Mirovel window's values: " << error << "\n";
        return ExitStatus::failure;
    }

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
    {
        if (window.hasGone())
            return windowHasGone;

        if (window.didNotAnswer())
            return saidTheWindowDidNotAnswer (console, "; the change may still be applied when it does");

        console.err << "tamrinctl: the open Tamrin Mirovel window did not take the change: " << error << "\n";
        return ExitStatus::failure;
    }

    if (port->isEmpty())
    {
        console.err << "tamrinctl: the open Tamrin Mirovel window has no amplifier port open: it holds the values "
                       "and sends them when the amplifier appears\n";
        return ExitStatus::noAmplifier;
    }

    if (auto values = window.read (error))
        console.out << *port << ": " << describe (values->routing) << "\n";
    else
        console.out << *port << ": sent\n";

    return ExitStatus::done;
}

/** stereo and split without the window: the file takes the choice, and the amplifier gets the mode's full set. */
int storeAndSend (bool stereoMode, const Invocation& invocation, Console& console)
{
    std::vector<int> levels (invocation.levels.begin(), invocation.levels.end());
    auto outcome = sendStoredSet (invocation, console, [stereoMode, &levels] (Routing& routing)
                                  { routing = AmplifierParameters::withMode (routing, stereoMode, levels); });

    return reportOutcome (outcome, invocation, console, true);
}

/** Through the window when it runs on the session bus; otherwise, or once it has gone, by the file. */
int throughWindowOr (std::optional<bool> stereoMode, const Invocation& invocation, Console& console, const std::function<int()>& byTheFile)
{
    if (! invocation.dryRun)
    {
        auto status = ExitStatus::done;

        if (auto window = findWindow (console, status))
        {
            if (status = sendThroughWindow (*window, stereoMode, invocation, console); status != windowHasGone)
                return status;
        }
        else if (status != ExitStatus::done)
        {
            return status;
        }
    }

    return byTheFile();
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

    if (auto window = findWindow (console, status))
    {
        if (status = showWindowsValues (*window, console); status != windowHasGone)
            return status;
    }
    else if (status != ExitStatus::done)
    {
        return status;
    }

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
    return throughWindowOr ({}, invocation, console, [&]
                            { return reportOutcome (sendStoredSet (invocation, console), invocation, console, false); });
}

int stereo (const Invocation& invocation, Console& console)
{
    return throughWindowOr (true, invocation, console, [&]
                            { return storeAndSend (true, invocation, console); });
}

int split (const Invocation& invocation, Console& console)
{
    return throughWindowOr (false, invocation, console, [&]
                            { return storeAndSend (false, invocation, console); });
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
