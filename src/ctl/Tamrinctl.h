#pragma once

#include "midi/MidiPorts.h"

#include <juce_core/juce_core.h>

#include <ostream>

/** Runs one tamrinctl command line (the arguments after the program's name,
    each as given) against these ports: data on `out`, errors on `err`.
    Returns the exit status (ExitStatus).
*/
int runTamrinctl (const juce::StringArray& arguments, MidiPorts& ports, std::ostream& out, std::ostream& err);
