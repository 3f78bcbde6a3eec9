#include "ctl/ExitStatus.h"
#include "ctl/StandardStreams.h"
#include "ctl/Tamrinctl.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    // First of all: the framework opens files and sockets from the start.
    occupyClosedStandardStreams();

    juce::ScopedJuceInitialiser_GUI framework; // the message loop, without any display

    // Each argument as given, in UTF-8: none trimmed, unquoted or dropped when empty.
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    StandardOutput standardOutput;
    auto ports = MidiPorts::openSystemPorts ("tamrinctl", MidiPorts::SystemError::leftToCaller);
    auto status = runTamrinctl (arguments, *ports, std::cout, std::cerr);

    // Output that never arrived is a failure, as for the standard tools; a
    // status that says something failed already keeps saying what.
    if (auto failure = standardOutput.finish(); failure.isNotEmpty())
    {
        std::cerr << "tamrinctl: cannot write to standard output: " << failure << std::endl;

        if (status == ExitStatus::done)
            status = ExitStatus::failure;
    }

    return status;
}
