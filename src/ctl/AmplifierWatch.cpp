#include "AmplifierWatch.h"

#include "ctl/SendStoredSet.h"

AmplifierWatch::AmplifierWatch (const Invocation& i, Console& c)
    : invocation (i)
    , console (c)
{
    console.ports.addListener (this);
    midiPortsChanged();
}

AmplifierWatch::~AmplifierWatch()
{
    console.ports.removeListener (this);
}

void AmplifierWatch::midiPortsChanged()
{
    auto outputs = console.ports.getOutputs();
    auto amplifier = findAmplifierPort (outputs, invocation.portFragment);
    auto identifier = amplifier >= 0 ? outputs.getReference (amplifier).identifier : juce::String();

    // Only a new appearance of the port is sent to; the same one has had its set.
    if (identifier == appearance)
        return;

    if (appearance.isNotEmpty())
        console.out << appearanceName << ": gone" << std::endl;

    appearance = identifier;
    appearanceName = amplifier >= 0 ? outputs.getReference (amplifier).name : juce::String();

    if (amplifier < 0)
        return;

    auto outcome = sendStoredSet (invocation, console);

    if (outcome.result == SendOutcome::Result::windowIsOpen)
        console.err << "tamrinctl: the Tamrin Mirovel window is open and owns the amplifier: nothing sent\n";
    else
        reportOutcome (outcome, invocation, console, false);

    console.out.flush();
    console.err.flush();
}
