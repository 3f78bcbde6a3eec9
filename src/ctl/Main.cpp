#include "ctl/Tamrinctl.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI framework; // the message loop, without any display

    return runTamrinctl (juce::ArgumentList (argc, argv), MidiPorts::system(), std::cout, std::cerr);
}
