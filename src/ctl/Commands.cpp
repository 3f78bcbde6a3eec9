#include "Commands.h"

#include "TamrinVersion.h"
#include "ctl/AmplifierWatch.h"
#include "ctl/ExitStatus.h"
#include "ctl/SendStoredSet.h"
#include "midi/MidiPorts.h"
#include "session/QuitSignals.h"
#include "settings/StoredRouting.h"

namespace
{
/** A stored level, and what is sent in its place when the amplifier cannot take it. */
juce::String describeLevel (int level)
{
    using namespace AmplifierParameters;

    auto text = juce::String (level) + " dB";

    if (level < minLevel || level > maxLevel)
        text << " (outside " << minLevel << " to " << maxLevel << " dB: apply sends " << (int) levelAsDataByte (level) << ")";

    return text;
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
    StoredRouting stored;
    auto path = stored.getFile().getFullPathName();
    auto readable = stored.open();

    // Only values that were read: an unreadable file may hold anything.
    if (readable)
    {
        auto routing = stored.read();

        console.out << "mode: " << (routing.stereoMode ? "Stereo Mix" : "Split") << "\n"
                    << "mix level: " << describeLevel (routing.volumeMix) << "\n"
                    << "channel 1 level: " << describeLevel (routing.volumeChannel1) << "\n"
                    << "channel 2 level: " << describeLevel (routing.volumeChannel2) << "\n";
    }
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
    return reportOutcome (sendStoredSet (invocation, console), invocation, console, false);
}

int stereo (const Invocation& invocation, Console& console)
{
    auto& levels = invocation.levels;
    auto outcome = sendStoredSet (invocation, console, [&levels] (Routing& routing)
                                  {
                                      routing.stereoMode = true;

                                      if (levels.size() > 0)
                                          routing.volumeMix = levels[0]; });

    return reportOutcome (outcome, invocation, console, true);
}

int split (const Invocation& invocation, Console& console)
{
    auto& levels = invocation.levels;
    auto outcome = sendStoredSet (invocation, console, [&levels] (Routing& routing)
                                  {
                                      routing.stereoMode = false;

                                      if (levels.size() > 0)
                                          routing.volumeChannel1 = levels[0];

                                      if (levels.size() > 1)
                                          routing.volumeChannel2 = levels[1]; });

    return reportOutcome (outcome, invocation, console, true);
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
