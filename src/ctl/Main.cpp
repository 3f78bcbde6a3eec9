#include "ctl/Tamrinctl.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI framework; // the message loop, without any display

    // Each argument as given, in UTF-8: none trimmed, unquoted or dropped when empty.
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    auto ports = MidiPorts::openSystemPorts ("tamrinctl");

    return runTamrinctl (arguments, *ports, std::cout, std::cerr);
}
