#include "Commands.h"

#include "TamrinVersion.h"
#include "ctl/AmplifierWatch.h"
#include "ctl/ExitStatus.h"
#include "ctl/SendStoredSet.h"
#include "midi/MidiPorts.h"
#include "session/QuitSignals.h"
#include "settings/StoredRouting.h"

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
    auto readable = stored.open();

    if (! readable)
        console.err << "tamrinctl: cannot read the settings file " << stored.getFile().getFullPathName() << "\n";

    auto routing = stored.read();
    auto outputs = console.ports.getOutputs();
    auto amplifier = findAmplifierPort (outputs, invocation.portFragment);

    console.out << "mode: " << (routing.stereoMode ? "Stereo Mix" : "Split") << "\n"
                << "mix level: " << routing.volumeMix << " dB\n"
                << "channel 1 level: " << routing.volumeChannel1 << " dB\n"
                << "channel 2 level: " << routing.volumeChannel2 << " dB\n"
                << "settings file: " << stored.getFile().getFullPathName() << "\n"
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
