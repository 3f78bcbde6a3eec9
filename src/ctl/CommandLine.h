#pragma once

#include "amplifier/AmplifierParameters.h"
#include "amplifier/AmplifierPort.h"

#include <juce_core/juce_core.h>

#include <ostream>

class MidiPorts;

/** Where a command runs: the system's MIDI ports, and the two streams it
    writes to, data on `out` and errors on `err`.
*/
struct Console
{
    MidiPorts& ports;
    std::ostream& out;
    std::ostream& err;
};

struct Invocation;

/** A command's work; returns the exit status (ExitStatus). */
using CommandHandler = int (*) (const Invocation&, Console&);

/** What the command line asks for, once it has been checked against the tables. */
struct Invocation
{
    CommandHandler run = nullptr;
    const AmplifierParameters::Mode* mode = nullptr; // the mode a mode's command chooses
    juce::Array<int> levels;                         // the levels given to stereo or split, in order
    juce::String portFragment = amplifierPortFragment;
    bool dryRun = false;
};

/** A command line that the tables do not accept; nothing is to be stored or sent. */
struct UsageError
{
    juce::String reason;
};

/** Checks the arguments (without the program's name) against the tables of
    commands and options. Throws a UsageError, with a one-line reason, for
    anything they do not accept.
*/
Invocation parseCommandLine (const juce::StringArray& arguments);

/** The full help: commands, options, levels and exit statuses. */
void printHelp (std::ostream& out);

/** The short usage that follows the reason for a bad command line. */
void printUsage (std::ostream& out);
