// The amplifier's language: a level's data byte, a mode's full set in the
// order it is sent, and which port is the amplifier's.

#include "amplifier/AmplifierParameters.h"
#include "amplifier/AmplifierPort.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct LevelCase
{
    int level;
    unsigned char dataByte;
};

struct SetCase
{
    Routing routing;
    // Kept as ints, so that a failed comparison prints numbers and not characters.
    std::vector<std::vector<int>> writes; // msb, lsb, value
};

// Flattens a full set into rows of msb, lsb and value in sending order, so one comparison covers
// the order, the count and the bytes.
std::vector<std::vector<int>> writesOf (const Routing& routing)
{
    std::vector<std::vector<int>> result;

    for (auto& write : AmplifierParameters::fullSetOf (routing))
        result.push_back ({ write.msb, write.lsb, write.value });

    return result;
}
} // namespace

// Narrowing alone would turn 128 into 0x80 and -1 into 0xFF, both status bytes, so the expected
// bytes stop at 0x7F and 0x00. The lowest int is written as a subtraction because 2147483648 does
// not fit an int literal.
TEST (AmplifierParameters, ALevelIsItsOwnDataByteAndNeverAStatusByte)
{
    // Beyond 0..10 only a hand-edited settings file goes: limited to a data byte's range.
    const LevelCase cases[] = {
        { 0, 0x00 },
        { 1, 0x01 },
        { 7, 0x07 },
        { 10, 0x0A },
        { 11, 0x0B },
        { 127, 0x7F },
        { 128, 0x7F },
        { 200, 0x7F },
        { 2147483647, 0x7F },
        { -1, 0x00 },
        { -2147483647 - 1, 0x00 },
    };

    for (auto& c : cases)
        EXPECT_EQ (AmplifierParameters::levelAsDataByte (c.level), c.dataByte) << "level " << c.level;
}

TEST (AmplifierParameters, AFullSetIsTheModeThenTheLevelsOfThatModeOnly)
{
    // The last row shows the limits applied inside a set too: 200 goes out as 127 and -3 as 0,
    // while the mix level is absent because the mode is split.
    const SetCase cases[] = {
        { { true, 4, 3, 5 }, { { 1, 8, 0 }, { 1, 9, 4 } } },
        { { false, 4, 3, 5 }, { { 1, 8, 1 }, { 1, 10, 3 }, { 1, 11, 5 } } },
        { { true, 0, 0, 0 }, { { 1, 8, 0 }, { 1, 9, 0 } } },
        { { false, 10, 0, 10 }, { { 1, 8, 1 }, { 1, 10, 0 }, { 1, 11, 10 } } },
        { { false, 0, 200, -3 }, { { 1, 8, 1 }, { 1, 10, 127 }, { 1, 11, 0 } } },
    };

    for (auto& c : cases)
        EXPECT_EQ (writesOf (c.routing), c.writes) << "stereo " << c.routing.stereoMode << ", levels " << c.routing.volumeMix << " " << c.routing.volumeChannel1 << " " << c.routing.volumeChannel2;
}

// A row copied for a new level or mode and not wholly changed would send to, store under or
// answer to another's name.
TEST (AmplifierParameters, EachLevelAndModeHasItsOwnNumberFieldAndNames)
{
    using namespace AmplifierParameters;

    // Starts with the mode's own number, so a level that reuses it fails just like two levels
    // sharing one.
    std::set<int> numbers { routingMode };
    // Shared by both loops, so a mode's word may not equal a level's name either. The strings are
    // compared by their text, not by their address.
    std::set<std::string> names;

    for (auto& level : levels)
    {
        SCOPED_TRACE (level.property);
        EXPECT_TRUE (numbers.insert (level.number).second) << "parameter " << (int) level.number;

        // One field is set to 1 through the row's member pointer and then read through every row:
        // two rows with the same field would both read 1. This relies on a default Routing holding
        // 0 in each level.
        Routing routing;
        routing.*level.field = 1;

        for (auto& other : levels)
            EXPECT_EQ (routing.*other.field, &other == &level ? 1 : 0) << "the field of " << other.property;

        for (auto* name : { level.property, level.valueName, level.caption, level.settingsKey, level.inWords })
            EXPECT_TRUE (names.insert (name).second) << name;
    }

    // Separate from the numbers above, since a mode's value and a parameter's number are different
    // things and may coincide.
    std::set<int> values;

    for (auto& mode : modes)
    {
        SCOPED_TRACE (mode.word);
        EXPECT_TRUE (values.insert (mode.value).second) << "value " << (int) mode.value;
        EXPECT_FALSE (levelsOf (mode.stereoMode).empty());

        for (auto* name : { mode.word, mode.name })
            EXPECT_TRUE (names.insert (name).second) << name;
    }
}

// The order of the list decides, not how close the match is: "tamrin sim" at 0 wins over an exact
// "TAMRIN" at 1. Case is ignored but accents are not, so "Tamrin" does not find the name with "ä".
TEST (AmplifierPort, IsTheFirstNameHoldingTheFragmentInAnyLetterCase)
{
    const struct
    {
        juce::StringArray names;
        juce::String fragment;
        int found;
    } cases[] = {
        { {}, "TAMRIN", -1 },
        { { "Midi Through Port-0", "USB Keyboard" }, "TAMRIN", -1 },
        { { "Midi Through Port-0", "TAMRIN MIDI 1", "TAMRIN MIDI 2" }, "TAMRIN", 1 },
        { { "tamrin sim", "TAMRIN" }, "TAMRIN", 0 },
        { { "My Tamrin Amp" }, "TAMRIN", 0 },
        { { "TAMRI N", "TAMRI" }, "TAMRIN", -1 },
        { { "Midi Through Port-0", "Other Synth" }, "other", 1 },
        { { juce::String (juce::CharPointer_UTF8 ("T\xc3\xa4mrin Amp")) }, juce::CharPointer_UTF8 ("T\xc3\xa4mrin"), 0 },
        { { juce::String (juce::CharPointer_UTF8 ("T\xc3\xa4mrin Amp")) }, "Tamrin", -1 },
    };

    for (auto& c : cases)
        EXPECT_EQ (findAmplifierPort (c.names, c.fragment), c.found) << c.names.joinIntoString (", ") << " / " << c.fragment;
}
