/*
 * Turns the arguments of tamrinctl into an Invocation, and prints its usage and help. Parsing and
 * help read the same tables of commands and options, and the values a command takes follow from
 * the levels of its mode in AmplifierParameters. parseCommandLine() first goes through the
 * arguments, letting each option act on the Invocation and collecting the rest, then reads that
 * rest as a command and its levels. It runs no command: the handler is left in the Invocation for
 * the caller. Whatever is wrong with the arguments is thrown as a UsageError.
 */
#include "CommandLine.h"

#include "amplifier/AmplifierParameters.h"
#include "amplifier/AmplifierPort.h"
#include "ctl/Commands.h"
#include "ctl/ExitStatus.h"
#include "ctl/WaitTime.h"

namespace
{
struct CommandRow
{
    const char* name;
    // For a mode's command only the words for its levels, such as "its level"; descriptionOf()
    // builds the sentence around them.
    const char* description;
    CommandHandler run;
    const AmplifierParameters::Mode* mode = nullptr; // the mode it chooses, whose levels it takes; none: it takes no values
};

/** A mode's command: named by the mode, it takes the mode's levels. */
CommandRow modeCommand (const AmplifierParameters::Mode& mode, const char* levels)
{
    // The row keeps the address of the mode, so the mode must live as long as the table; a
    // temporary would leave it dangling.
    return { mode.word, levels, Commands::chooseMode, &mode };
}

struct OptionRow
{
    const char* name;
    const char* valueName; // nullptr for a switch
    juce::String description;
    // A plain function pointer, so the lambdas in the table cannot capture anything. A switch is
    // passed an empty value.
    void (*take) (Invocation&, const juce::String& value);
};

// The tables that both the parsing and the help come from.
const CommandRow commandTable[] = {
    { "ports", "list the MIDI output ports; * marks the one the window would pick", Commands::ports },
    { "show", "print the stored mode and levels, the settings file and the amplifier's port", Commands::show },
    { "apply", "send the stored mode and its levels to the amplifier", Commands::apply },
    modeCommand (AmplifierParameters::stereoMixMode, "its level"),
    modeCommand (AmplifierParameters::splitMode, "the channels' levels"),
    { "watch", "stay running; each time the amplifier's port appears, send it the stored mode and levels", Commands::watch },
};

// --help and --version act by setting `run`, which is how parseCommandLine() knows that no command
// is needed. The help lists the options in this order.
const OptionRow optionTable[] = {
    { "--port", "TEXT", "the amplifier is the first port whose name contains TEXT (in any letter case of A to Z), in place of \"" + juce::String (amplifierPortFragment) + "\"", [] (Invocation& invocation, const juce::String& text)
      { invocation.portFragment = text; } },
    { "--dry-run", nullptr, "store and send nothing; print on standard output the messages that would be sent", [] (Invocation& invocation, const juce::String&)
      { invocation.dryRun = true; } },
    { "--help", nullptr, "print this help", [] (Invocation& invocation, const juce::String&)
      { invocation.run = Commands::help; } },
    { "--version", nullptr, "print the version", [] (Invocation& invocation, const juce::String&)
      {
          // --help wins, wherever it stands.
          if (invocation.run != Commands::help)
              invocation.run = Commands::version;
      } },
};

/** "stereo and split": the commands that store. */
juce::String modeCommandsInWords()
{
    juce::StringArray words;

    // These are the words modeCommand() names its commands by. The rows of commandTable are
    // written one by one, though, so a new mode needs a row there to become a command.
    for (auto& mode : AmplifierParameters::modes)
        words.add (mode.word);

    return words.joinIntoString (" and ");
}

struct ExitStatusRow
{
    int status;
    juce::String meaning;
};

// Put together at each call, since some of the meanings include text that other functions compose.
std::vector<ExitStatusRow> exitStatusTable()
{
    return {
        { ExitStatus::done, "done" },
        { ExitStatus::failure, "failure: the settings file could not be read or saved, the instance lock cannot be taken (a folder, a link, another user's file), the port could not be opened, or standard output could not be written" },
        { ExitStatus::badUsage, "bad usage: nothing stored or sent" },
        { ExitStatus::noAmplifier, "no amplifier port, or no MIDI system: nothing sent (" + modeCommandsInWords() + " have stored their values; the open window holds them)" },
        { ExitStatus::windowIsOpen, "refused: the Tamrin Mirovel window is open and owns the amplifier and the settings, but cannot be reached on the session bus (it runs without one, another program holds its name, or the bus failed); nothing stored or sent" },
        { ExitStatus::noAnswer, "no answer: the session bus, the open window or the settings' lock did not answer within " + waitInWords() + " in all, or the window or the bus ended before the window answered; a change that left may still be applied" },
    };
}

// Matches the whole name in its exact case, so "--dry" is not short for "--dry-run". The caller
// turns null into a usage error.
const OptionRow* findOption (const juce::String& name)
{
    for (auto& option : optionTable)
        if (name == option.name)
            return &option;

    return nullptr;
}

const CommandRow* findCommand (const juce::String& name)
{
    for (auto& command : commandTable)
        if (name == command.name)
            return &command;

    return nullptr;
}

/** Whole dB; leading zeros are allowed, as in 03 or 010. */
int parseLevel (const juce::String& text)
{
    using namespace AmplifierParameters;

    // "010" becomes "10" and is accepted, "011" becomes "11" and fails isLevel(), and "100" keeps
    // three digits, more than the top level 10 has, so it is refused before it is converted. "0"
    // becomes empty here, which is why the check for an empty argument looks at `text` and not at
    // `digits`.
    auto digits = text.trimCharactersAtStart ("0");

    // More digits than the top level has are beyond it, and beyond what an int holds.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || digits.length() > juce::String (maxLevel).length() || ! isLevel (digits.getIntValue()))
        throw UsageError { "a level is " + levelRangeInWords() + ", not '" + text + "'" };

    // For "0" or "00" no digits are left, and an empty string converts to 0.
    return digits.getIntValue();
}

// A dash followed by a digit is a (negative) level, for the right reason to be given.
bool looksLikeAnOption (const juce::String& text)
{
    // A lone "-" is no option either. "--" does count as one, and parseCommandLine() handles it
    // before it looks up names.
    return text.startsWithChar ('-') && text.length() > 1 && ! juce::CharacterFunctions::isDigit (text[1]);
}

/** "[LEVEL]", "[CH1 [CH2]]": the mode's levels, each optional after the one before. */
juce::String valuesOf (const CommandRow& row)
{
    juce::String values;

    if (row.mode != nullptr)
    {
        // Built from the last level to the first, each step wrapping what is there: "[CH2]", then
        // "[CH1 [CH2]]".
        auto levels = AmplifierParameters::levelsOf (row.mode->stereoMode);

        for (auto level = levels.rbegin(); level != levels.rend(); ++level)
            values = "[" + juce::String ((*level)->valueName) + (values.isNotEmpty() ? " " + values : juce::String()) + "]";
    }

    return values;
}

size_t maxValuesOf (const CommandRow& row)
{
    return row.mode != nullptr ? AmplifierParameters::levelsOf (row.mode->stereoMode).size() : 0;
}

juce::String descriptionOf (const CommandRow& row)
{
    if (row.mode == nullptr)
        return row.description;

    // For the row with "its level" this reads "choose", the mode's name, then "and its level if
    // given".
    return "choose " + juce::String (row.mode->name) + ", and " + row.description + " if given; store and send the mode's full set";
}

juce::String usageLine (const CommandRow& row)
{
    auto values = valuesOf (row);
    return juce::String (row.name) + (values.isNotEmpty() ? " " + values : juce::String());
}

juce::String usageLine (const OptionRow& row)
{
    return juce::String (row.name) + (row.valueName != nullptr ? " " + juce::String (row.valueName) : juce::String());
}

juce::String padded (const juce::String& text, int width)
{
    // At least two spaces, so a text wider than the column pushes its description to the right and
    // does not run into it. "ports" in a column of 20 gets 15.
    return text + juce::String::repeatedString (" ", juce::jmax (2, width - text.length()));
}
} // namespace

Invocation parseCommandLine (const juce::StringArray& arguments)
{
    Invocation invocation;
    // `valuesGiven` holds the names of the options with a value seen so far. Switches are not
    // recorded, so repeating one is accepted.
    juce::StringArray positional, valuesGiven;
    auto optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto& text = arguments.getReference (i);

        // Options may stand before, between or after the command and its levels: "split 3
        // --dry-run 5" collects split, 3 and 5.
        if (optionsEnded || ! looksLikeAnOption (text))
        {
            positional.add (text);
            continue;
        }

        // As POSIX utilities take it: whatever follows is no option.
        if (text == "--")
        {
            // From here on even another "--" is collected as a word: "-- --help" looks for a
            // command named "--help" and finds none.
            optionsEnded = true;
            continue;
        }

        // Cut at the first "=", so "--port=a=b" is the option --port with the value "a=b".
        auto name = text.upToFirstOccurrenceOf ("=", false, false);
        auto* option = findOption (name);

        if (option == nullptr)
            throw UsageError { "unknown option '" + name + "'" };

        juce::String value;

        if (option->valueName == nullptr)
        {
            // Looks for the sign itself, so "--help=" is refused as well.
            if (text.containsChar ('='))
                throw UsageError { name + " takes no value" };
        }
        else
        {
            if (valuesGiven.contains (name))
                throw UsageError { name + " is given twice" };

            valuesGiven.add (name);

            // Without "=", the next argument is the value whatever it looks like: "--port --help"
            // searches for a port named "--help". Moving `i` on keeps that argument from being
            // read again.
            if (text.containsChar ('='))
                value = text.fromFirstOccurrenceOf ("=", false, false);
            else if (i + 1 < arguments.size())
                value = arguments[++i];

            // Catches "--port=", an empty argument after --port, and --port as the last argument.
            if (value.isEmpty())
                throw UsageError { name + " needs a " + option->valueName + ", which cannot be empty" };
        }

        option->take (invocation, value);
    }

    // --help and --version need no command, and look at none.
    if (invocation.run != nullptr)
        return invocation;

    if (positional.isEmpty())
        throw UsageError { "no command given" };

    auto* command = findCommand (positional[0]);

    if (command == nullptr)
        throw UsageError { "unknown command '" + positional[0] + "'" };

    // The command itself is not counted; the list is known not to be empty here, so the unsigned
    // subtraction cannot wrap. "split 3 5 7" has 3 values where 2 are allowed, and is refused
    // before a level is parsed.
    if ((size_t) positional.size() - 1 > maxValuesOf (*command))
        throw UsageError { "too many values: " + juce::String (command->name) + " takes " + (command->mode != nullptr ? "at most " + AmplifierParameters::levelsInWords (command->mode->stereoMode) : juce::String ("no values")) };

    // Fewer levels than the mode has are fine: the list is just shorter, and its order is that of
    // the command line.
    for (int i = 1; i < positional.size(); ++i)
        invocation.levels.add (parseLevel (positional[i]));

    invocation.run = command->run;
    // Null for a command that chooses no mode.
    invocation.mode = command->mode;
    return invocation;
}

void printUsage (std::ostream& out)
{
    juce::StringArray commands;

    for (auto& row : commandTable)
        commands.add (usageLine (row));

    // The options in this line are written out by hand, unlike those in the help, so a new row in
    // optionTable has to be added here too.
    out << "usage: tamrinctl [--port TEXT] [--dry-run] [--] " << commands.joinIntoString (" | ") << "\n"
        << "       tamrinctl --help | --version\n";
}

void printHelp (std::ostream& out)
{
    out << "tamrinctl: sets the USB recording routing and sensitivity of a Tamrin amplifier\n"
           "from a terminal or a script, sharing the settings file with the Tamrin Mirovel window.\n\n";
    printUsage (out);

    out << "\nCommands:\n";

    for (auto& row : commandTable)
        out << "  " << padded (usageLine (row), 20) << descriptionOf (row) << "\n";

    out << "\nOptions:\n";

    for (auto& row : optionTable)
        out << "  " << padded (usageLine (row), 20) << row.description << "\n";

    // Has no row in optionTable, because the parser handles it before it looks up names.
    out << "  " << padded ("--", 20) << "end of the options: what follows is a command or a level\n";

    out << "\nLevels are whole dB from " << AmplifierParameters::minLevel << " to " << AmplifierParameters::maxLevel
        << " (leading zeros allowed: 03 is 3).\n"
        << "Data goes to standard output, errors to standard error.\n"
        << "While the Tamrin Mirovel window is open, show, apply, " << modeCommandsInWords() << " go through it on the\n"
        << "session bus (it sends, and saves at its end) and watch sends nothing; a window without a\n"
        << "session bus makes apply, " << modeCommandsInWords() << " refuse. It is known by its lock in $XDG_RUNTIME_DIR\n"
        << "(else ~/.cache), where the session bus is found too: set it in a cron job.\n"
        << "\nExit status:\n";

    for (auto& status : exitStatusTable())
        out << "  " << status.status << "  " << status.meaning << "\n";
}
