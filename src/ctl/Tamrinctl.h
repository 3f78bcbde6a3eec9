#pragma once

#include "midi/MidiPorts.h"

#include <juce_core/juce_core.h>

#include <ostream>

/** Runs one tamrinctl command line against these ports: data on `out`, errors
    on `err`. Returns the exit status (ExitStatus).
*/
int runTamrinctl (const juce::ArgumentList& arguments, MidiPorts& ports, std::ostream& out, std::ostream& err);

/** What `tamrinctl watch` does while the message loop runs: each time the
    amplifier's port appears, and at once if it is there, it reads the stored
    routing afresh and sends the mode's full set, unless the window is open.
    Each event is a line on `out` (sent, gone) or `err` (why nothing was sent).
*/
class AmplifierWatch : private MidiPorts::Listener
{
public:
    /** dryRun: print what would be sent instead of sending it. */
    AmplifierWatch (MidiPorts& ports, const juce::String& portFragment, bool dryRun, std::ostream& out, std::ostream& err);
    ~AmplifierWatch() override;

private:
    void midiPortsChanged() override;

    MidiPorts& ports;
    juce::String portFragment;
    bool dryRun;
    std::ostream& out;
    std::ostream& err;
    juce::String appearance, appearanceName; // the amplifier's port as last seen
};
