#include "CommandLine.h"

#include "ctl/ExitStatus.h"
#include "protocol/AmplifierParameters.h"
#include "protocol/AmplifierPort.h"

namespace
{
struct CommandEntry
{
    Invocation::Command command;
    const char* name;
    const char* values; // as the usage shows them
    int maxValues;
    const char* description;
};

struct OptionEntry
{
    const char* name;
    const char* valueName; // empty for a switch
    const char* description;
};

// The one table that both the parsing and the help come from.
const CommandEntry commandTable[] = {
    { Invocation::Command::ports, "ports", "", 0, "list the MIDI output ports; * marks the one the window would pick" },
    { Invocation::Command::show, "show", "", 0, "print the stored mode and levels, the settings file and the amplifier's port" },
    { Invocation::Command::apply, "apply", "", 0, "send the stored mode and its levels to the amplifier" },
    { Invocation::Command::stereo, "stereo", "[LEVEL]", 1, "choose Stereo Mix, and its level if given; store and send the mode's full set" },
    { Invocation::Command::split, "split", "[CH1 [CH2]]", 2, "choose Split, and the channels' levels if given; store and send the mode's full set" },
    { Invocation::Command::watch, "watch", "", 0, "stay running; each time the amplifier's port appears, send it the stored mode and levels" },
};

const OptionEntry optionTable[] = {
    { "--port", "TEXT", "the amplifier is the first port whose name contains TEXT (in any letter case), in place of \"TAMRIN\"" },
    { "--dry-run", "", "store and send nothing; print on standard output the messages that would be sent" },
    { "--help", "", "print this help" },
    { "--version", "", "print the version" },
};

const struct
{
    int status;
    const char* meaning;
} exitStatusTable[] = {
    { ExitStatus::done, "done" },
    { ExitStatus::failure, "failure: the settings file could not be read or saved, or the port could not be opened" },
    { ExitStatus::badUsage, "bad usage: nothing stored or sent" },
    { ExitStatus::noAmplifier, "no amplifier port, or no MIDI system: nothing sent (stereo and split have stored their values)" },
    { ExitStatus::windowIsOpen, "refused: the Tamrin Mirovel window is open and owns the amplifier and the settings; nothing stored or sent" },
};

const OptionEntry* findOption (const juce::String& name)
{
    for (auto& option : optionTable)
        if (name == option.name)
            return &option;

    return nullptr;
}

int parseLevel (const juce::String& text)
{
    using namespace AmplifierParameters;

    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 2 || text.getIntValue() > maxLevel)
        throw UsageError { "a level is a whole number of dB from " + juce::String (minLevel) + " to " + juce::String (maxLevel) + ", not '" + text + "'" };

    return text.getIntValue();
}

// A dash followed by a digit is a (negative) level, for the right reason to be given.
bool looksLikeAnOption (const juce::String& text)
{
    return text.startsWithChar ('-') && ! juce::CharacterFunctions::isDigit (text[1]);
}

juce::String usageLine (const CommandEntry& entry)
{
    return juce::String (entry.name) + (*entry.values != 0 ? " " + juce::String (entry.values) : juce::String());
}

juce::String padded (const juce::String& text, int width)
{
    return text + juce::String::repeatedString (" ", juce::jmax (2, width - text.length()));
}
} // namespace

Invocation parseCommandLine (const juce::ArgumentList& arguments)
{
    Invocation result;
    bool help = false, version = false, portGiven = false;
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto text = arguments[i].text;

        if (! looksLikeAnOption (text))
        {
            positional.add (text);
            continue;
        }

        auto name = text.upToFirstOccurrenceOf ("=", false, false);
        auto* option = findOption (name);

        if (option == nullptr)
            throw UsageError { "unknown option '" + name + "'" };

        auto takesValue = *option->valueName != 0;

        if (! takesValue && text.containsChar ('='))
            throw UsageError { name + " takes no value" };

        if (name == "--help")
            help = true;
        else if (name == "--version")
            version = true;
        else if (name == "--dry-run")
            result.dryRun = true;
        else if (name == "--port")
        {
            if (portGiven)
                throw UsageError { "--port is given twice" };

            if (text.containsChar ('='))
                result.portFragment = text.fromFirstOccurrenceOf ("=", false, false);
            else if (i + 1 < arguments.size())
                result.portFragment = arguments[++i].text;

            if (result.portFragment.isEmpty())
                throw UsageError { "--port needs a TEXT that the port's name contains" };

            portGiven = true;
        }
    }

    if (help || version)
    {
        result.command = help ? Invocation::Command::help : Invocation::Command::version;
        return result;
    }

    if (result.portFragment.isEmpty())
        result.portFragment = amplifierPortFragment;

    if (positional.isEmpty())
        throw UsageError { "no command given" };

    // The framework's console application finds the command; the table says what it takes.
    juce::ConsoleApplication application;

    for (auto& entry : commandTable)
        application.addCommand ({ entry.name, usageLine (entry), entry.description, {}, [&result, &entry] (const juce::ArgumentList& args)
                                  {
                                      if (args.size() - 1 > entry.maxValues)
                                          throw UsageError { "too many values for " + juce::String (entry.name) + ": it takes " + usageLine (entry) };

                                      result.command = entry.command;

                                      for (int i = 1; i < args.size(); ++i)
                                          result.levels.add (parseLevel (args[i].text));
                                  } });

    juce::ArgumentList commandAndValues (arguments.executableName, positional);
    auto* found = application.findCommand (commandAndValues, true);

    if (found == nullptr)
        throw UsageError { "unknown command '" + positional[0] + "'" };

    found->command (commandAndValues);
    return result;
}

void printUsage (std::ostream& out)
{
    juce::StringArray commands;

    for (auto& entry : commandTable)
        commands.add (usageLine (entry));

    out << "usage: tamrinctl [--port TEXT] [--dry-run] " << commands.joinIntoString (" | ") << "\n"
        << "       tamrinctl --help | --version\n";
}

void printHelp (std::ostream& out)
{
    out << "tamrinctl: sets the USB recording routing and sensitivity of a Tamrin amplifier\n"
           "from a terminal or a script, sharing the settings file with the Tamrin Mirovel window.\n\n";
    printUsage (out);

    out << "\nCommands:\n";

    for (auto& entry : commandTable)
        out << "  " << padded (usageLine (entry), 20) << entry.description << "\n";

    out << "\nOptions:\n";

    for (auto& option : optionTable)
    {
        auto shown = juce::String (option.name) + (*option.valueName != 0 ? " " + juce::String (option.valueName) : juce::String());
        out << "  " << padded (shown, 20) << option.description << "\n";
    }

    out << "\nLevels are whole dB from " << AmplifierParameters::minLevel << " to " << AmplifierParameters::maxLevel << ".\n"
        << "While the Tamrin Mirovel window is open, apply, stereo and split refuse and watch sends nothing.\n"
        << "\nExit status:\n";

    for (auto& status : exitStatusTable)
        out << "  " << status.status << "  " << status.meaning << "\n";
}
