#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

/** What the command line asks for, once it has been checked against the table. */
struct Invocation
{
    enum class Command
    {
        ports,
        show,
        apply,
        stereo,
        split,
        watch,
        help,
        version
    };

    Command command = Command::help;
    juce::Array<int> levels; // the levels given to stereo or split, in order
    juce::String portFragment;
    bool dryRun = false;
};

/** A command line that the table does not accept; nothing is to be stored or sent. */
struct UsageError
{
    juce::String reason;
};

/** Checks the arguments against the table of commands and options.
    Throws a UsageError, with a one-line reason, for anything it does not accept.
*/
Invocation parseCommandLine (const juce::ArgumentList& arguments);

/** The full help: commands, options, levels and exit statuses. */
void printHelp (std::ostream& out);

/** The short usage that follows the reason for a bad command line. */
void printUsage (std::ostream& out);
