/*
 * Sends the stored set when the amplifier's port appears: construction and each port change both
 * lead to midiPortsChanged, which compares the listed outputs with the appearance it remembers.
 */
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

    if (appearance.isNotEmpty() && findPort (outputs, appearance) < 0)
    {
        console.out << appearanceName << ": gone" << std::endl;
        appearance = {};
    }

    // As the window's open port, the one sent to stays while it is listed; it has had its set.
    auto amplifier = findPortToConnect (outputs, appearance, invocation.portFragment);

    if (amplifier < 0)
        return;

    // Remembered before the send and whatever comes of it, so a refused or failed send uses up
    // this appearance too.
    appearance = outputs.getReference (amplifier).identifier;
    appearanceName = outputs.getReference (amplifier).name;

    auto outcome = sendStoredSet (invocation, console);

    if (outcome.result == SendOutcome::Result::windowIsOpen)
        console.err << "tamrinctl: the Tamrin Mirovel window is open and owns the amplifier: nothing sent\n";
    else
        reportOutcome (outcome, invocation, console, false);

    // The watch stays running: unflushed, a line could wait long before a pipe or log shows it.
    console.out.flush();
    console.err.flush();
}
