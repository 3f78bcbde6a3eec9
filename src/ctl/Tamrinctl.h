#pragma once

#include "midi/MidiPorts.h"

#include <juce_core/juce_core.h>

#include <ostream>

/** Runs one tamrinctl command line against these ports: data on `out`, errors
    on `err`. Returns the exit status (ExitStatus).
*/
int runTamrinctl (const juce::ArgumentList& arguments, MidiPorts& ports, std::ostream& out, std::ostream& err);
