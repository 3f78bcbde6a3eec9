#include "ctl/ExitStatus.h"
#include "ctl/StandardStreams.h"
#include "ctl/Tamrinctl.h"

#include <juce_events/juce_events.h>

#include <iostream>

#include <windows.h>

#include <shellapi.h>

int main()
{
    // First of all: the framework opens files from the start.
    occupyClosedStandardStreams();

    juce::ScopedJuceInitialiser_GUI framework; // the message loop, without any window

    // The arguments as Windows keeps them, in UTF-16: main's own are in the
    // ANSI code page, where a name outside it comes out as question marks.
    juce::StringArray arguments;
    int count = 0;

    if (auto** words = CommandLineToArgvW (GetCommandLineW(), &count); words != nullptr)
    {
        for (int i = 1; i < count; ++i)
            arguments.add (juce::String (words[i]));

        LocalFree (words);
    }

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
