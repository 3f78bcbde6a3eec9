#include "ctl/Tamrinctl.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI framework; // the message loop, without any display

    juce::ArgumentList arguments (argc, argv);
    auto ports = MidiPorts::openSystemPorts();

    return runTamrinctl (arguments, *ports, std::cout, std::cerr);
}
