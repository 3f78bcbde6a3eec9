#include "ctl/ExitStatus.h"
#include "ctl/StandardStreams.h"
#include "ctl/Tamrinctl.h"

#include <juce_events/juce_events.h>

#include <iostream>

#if JUCE_WINDOWS
#include <windows.h>

#include <shellapi.h>
#endif

namespace
{
/** Each argument as given: none trimmed, unquoted or dropped when empty. */
juce::StringArray getArguments ([[maybe_unused]] int argc, [[maybe_unused]] char* argv[])
{
    juce::StringArray arguments;

#if JUCE_WINDOWS
    // As Windows keeps them, in UTF-16: main's own are in the ANSI code page,
    // where a name outside it comes out as question marks.
    int count = 0;

    if (auto** words = CommandLineToArgvW (GetCommandLineW(), &count); words != nullptr)
    {
        for (int i = 1; i < count; ++i)
            arguments.add (juce::String (words[i]));

        LocalFree (words);
    }
#else
    // In UTF-8.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
#endif

    return arguments;
}
} // namespace

int main (int argc, char* argv[])
{
    // First of all: the framework opens files and sockets from the start.
    occupyClosedStandardStreams();

    juce::ScopedJuceInitialiser_GUI framework; // the message loop, without any window

    auto arguments = getArguments (argc, argv);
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
