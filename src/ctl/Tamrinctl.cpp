/*
 * Parses the arguments into an Invocation and runs its handler; a UsageError ends the run before
 * any handler is called, with the reason and the short usage on err.
 */
#include "Tamrinctl.h"

#include "ctl/CommandLine.h"
#include "ctl/ExitStatus.h"

int runTamrinctl (const juce::StringArray& arguments, MidiPorts& ports, std::ostream& out, std::ostream& err)
{
    Console console { ports, out, err };
    Invocation invocation;

    try
    {
        invocation = parseCommandLine (arguments);
    }
    catch (const UsageError& error)
    {
        err << "tamrinctl: " << error.reason << "\n";
        printUsage (err);
        return ExitStatus::badUsage;
    }

    return invocation.run (invocation, console);
}
