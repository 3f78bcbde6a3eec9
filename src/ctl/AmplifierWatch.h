#pragma once

#include "ctl/CommandLine.h"
#include "midi/MidiPorts.h"

/** What `tamrinctl watch` does while the message loop runs: each time the
    amplifier's port appears, and at once if it is there, it sends the stored
    mode and levels, read afresh, unless the window is open. Each event is a
    line on `out` (sent, gone) or `err` (why nothing was sent).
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
    juce::String appearance, appearanceName; // the amplifier's port as last seen
};
