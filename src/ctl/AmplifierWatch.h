#pragma once

#include "ctl/CommandLine.h"
#include "midi/MidiPorts.h"

/** What `tamrinctl watch` does while the message loop runs: each time the
    amplifier's port appears, and at once if it is there, it sends the stored
    mode and levels, read afresh, unless the window is open. Each event is a
    line on `out` (sent, gone) or `err` (why nothing was sent).

    An appearance is what the window connects to (findPortToConnect): the
    port sent to stays the amplifier's while it is listed, and only once it
    has gone does another take over.
*/
class AmplifierWatch : private MidiPorts::Listener
{
public:
    AmplifierWatch (const Invocation&, Console&);
    ~AmplifierWatch() override;

private:
    void midiPortsChanged() override;

    const Invocation& invocation;
    Console& console;
    juce::String appearance, appearanceName; // the port the last appearance was sent to
};
