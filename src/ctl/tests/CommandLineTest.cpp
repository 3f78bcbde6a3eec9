// tamrinctl's command line on its own: what each argument list asks for, and
// the one-line reason for each that the tables do not accept.

#include "ctl/CommandLine.h"
#include "ctl/Commands.h"

#include <gtest/gtest.h>

namespace
{
// One command line that must parse, with what the invocation must then hold. `mode` comes last and
// has a default, so rows for commands without a mode can leave it out.
struct Accepted
{
    std::vector<const char*> arguments;
    CommandHandler run;
    std::vector<int> levels;
    const char* portFragment; // UTF-8
    bool dryRun;
    const AmplifierParameters::Mode* mode = nullptr; // the mode chosen, for stereo and split
};

// One command line that must be refused, with the whole text of the reason.
struct Refused
{
    std::vector<const char*> arguments;
    const char* reason; // UTF-8
};

// Converts through fromUTF8 because some rows hold bytes beyond ASCII, such as "T\xc3\xa4mrin",
// which juce::String's plain constructor from a char pointer does not accept as UTF-8.
juce::StringArray argumentsOf (const std::vector<const char*>& texts)
{
    juce::StringArray arguments;

    for (auto* text : texts)
        arguments.add (juce::String::fromUTF8 (text));

    return arguments;
}

// Builds the trace text for a failing row. The quotes keep empty and padded arguments visible: {
// "split", "", "5" } becomes 'split' '' '5'.
std::string shown (const std::vector<const char*>& texts)
{
    std::string line;

    for (auto* text : texts)
        line += std::string (line.empty() ? "" : " ") + "'" + text + "'";

    return line;
}
} // namespace

// The rows pin down how arguments are read. Levels are decimal even with leading zeros, so "010"
// is 10 and not 8. --port takes the next argument whatever it looks like, so in "--port --dry-run
// apply" the fragment is "--dry-run" and dryRun stays false. --help wins over --version, and over
// a level out of range: "--help stereo 99" is accepted with no levels. Without --port the fragment
// is "TAMRIN".
TEST (CommandLine, TakesEachArgumentAsGiven)
{
    // clang-format off
    const Accepted cases[] = {
        { { "apply" },                                  Commands::apply,   {},      "TAMRIN", false },
        { { "split", "3", "5" },                        Commands::chooseMode, { 3, 5 }, "TAMRIN", false, &AmplifierParameters::splitMode },
        { { "stereo", "03" },                           Commands::chooseMode, { 3 }, "TAMRIN", false, &AmplifierParameters::stereoMixMode },
        { { "stereo", "010" },                          Commands::chooseMode, { 10 }, "TAMRIN", false, &AmplifierParameters::stereoMixMode },
        { { "split", "0", "0000" },                     Commands::chooseMode, { 0, 0 }, "TAMRIN", false, &AmplifierParameters::splitMode },
        { { "--dry-run", "split", "1" },                Commands::chooseMode, { 1 }, "TAMRIN", true, &AmplifierParameters::splitMode },
        { { "split", "1", "--dry-run" },                Commands::chooseMode, { 1 }, "TAMRIN", true, &AmplifierParameters::splitMode },
        { { "--port", "Other Synth", "apply" },         Commands::apply,   {},      "Other Synth", false },
        { { "--port=  spaced ", "apply" },              Commands::apply,   {},      "  spaced ", false },
        { { "--port", "--dry-run", "apply" },           Commands::apply,   {},      "--dry-run", false },
        { { "--port", "T\xc3\xa4mrin", "apply" },        Commands::apply,   {},      "T\xc3\xa4mrin", false },
        { { "--port", "\"quoted\"", "apply" },          Commands::apply,   {},      "\"quoted\"", false },
        // -- ends the options: what follows is a command or a level, whatever it looks like.
        { { "--", "apply" },                            Commands::apply,   {},      "TAMRIN", false },
        { { "--dry-run", "--", "stereo", "4" },         Commands::chooseMode, { 4 }, "TAMRIN", true, &AmplifierParameters::stereoMixMode },
        { { "--help", "stereo", "99" },                 Commands::help,    {},      "TAMRIN", false },
        { { "--version", "--help" },                    Commands::help,    {},      "TAMRIN", false },
        { { "--version" },                              Commands::version, {},      "TAMRIN", false },
    };
    // clang-format on

    for (auto& c : cases)
    {
        SCOPED_TRACE (shown (c.arguments));
        auto invocation = parseCommandLine (argumentsOf (c.arguments));

        EXPECT_TRUE (invocation.run == c.run);
        // Copied into a vector, the table's type, so that both sides compare element by element,
        // in order.
        EXPECT_EQ (std::vector<int> (invocation.levels.begin(), invocation.levels.end()), c.levels);
        EXPECT_EQ (invocation.portFragment, juce::String::fromUTF8 (c.portFragment));
        EXPECT_EQ (invocation.dryRun, c.dryRun);
        // Compares addresses: the invocation must point at the very mode object the row names, or
        // be null where the row names none.
        EXPECT_EQ (invocation.mode, c.mode);
    }
}

// A level is judged by its value, not its length: "0011" is refused as 11, while "0000" passes in
// the table above. "-1" after stereo is reported as a bad level, with or without "--" before it,
// and not as an unknown option. An empty argument counts as given: "--port" followed by "" is
// refused instead of taking "--dry-run" as its text.
TEST (CommandLine, RefusesWithAReasonAPersonReadsAtOnce)
{
    // clang-format off
    const Refused cases[] = {
        { {},                                  "no command given" },
        { { "mono" },                          "unknown command 'mono'" },
        { { "" },                              "unknown command ''" },
        { { "--verbose", "apply" },            "unknown option '--verbose'" },
        { { "--", "--dry-run", "apply" },      "unknown command '--dry-run'" },
        { { "stereo", "--", "-1" },            "a level is a whole number of dB from 0 to 10, not '-1'" },
        { { "stereo", "11" },                  "a level is a whole number of dB from 0 to 10, not '11'" },
        { { "stereo", "0011" },                "a level is a whole number of dB from 0 to 10, not '0011'" },
        { { "stereo", "99999999999" },         "a level is a whole number of dB from 0 to 10, not '99999999999'" },
        { { "stereo", "-1" },                  "a level is a whole number of dB from 0 to 10, not '-1'" },
        { { "split", "3.5" },                  "a level is a whole number of dB from 0 to 10, not '3.5'" },
        { { "split", "+5" },                   "a level is a whole number of dB from 0 to 10, not '+5'" },
        { { "split", " 5" },                   "a level is a whole number of dB from 0 to 10, not ' 5'" },
        { { "split", "", "5" },                "a level is a whole number of dB from 0 to 10, not ''" },
        { { "stereo", "" },                    "a level is a whole number of dB from 0 to 10, not ''" },
        { { "show", "1" },                     "too many values: show takes no values" },
        { { "stereo", "1", "2" },              "too many values: stereo takes at most one level, Stereo Mix's" },
        { { "split", "1", "2", "3" },          "too many values: split takes at most two levels, channel 1's and channel 2's" },
        { { "--port", "", "--dry-run", "stereo", "4" }, "--port needs a TEXT, which cannot be empty" },
        { { "--port=", "apply" },              "--port needs a TEXT, which cannot be empty" },
        { { "apply", "--port" },               "--port needs a TEXT, which cannot be empty" },
        { { "--port", "A", "--port=B", "apply" }, "--port is given twice" },
        { { "--dry-run=no", "apply" },         "--dry-run takes no value" },
        { { "--port", "T\xc3\xa4mrin", "s\xc3\xa9paration" }, "unknown command 's\xc3\xa9paration'" },
    };
    // clang-format on

    for (auto& c : cases)
    {
        SCOPED_TRACE (shown (c.arguments));

        try
        {
            parseCommandLine (argumentsOf (c.arguments));
            // Reached when parseCommandLine() returns instead of throwing; without it, a line
            // accepted by mistake would pass unnoticed. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "accepted";
        }
        catch (const UsageError& error)
        {
            // The whole reason is compared, not a part of it, so a change of wording in a message
            // has to be made in the table too.
            EXPECT_EQ (error.reason, juce::String::fromUTF8 (c.reason));
        }
    }
}
