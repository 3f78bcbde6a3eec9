/*
 * Turns a Routing into the parameter writes that set the amplifier, and the tables of modes and
 * levels into lookups and phrases. The comparison, the writes and the phrases walk those tables
 * and reach a routing's fields through each row's member pointer, so the order and content of the
 * rows decide the result. levelsOf picks a mode's rows in table order, and fullSetOf, withMode and
 * levelsInWords build on it. No state is kept between calls.
 */
#include "AmplifierParameters.h"

#include <algorithm>

bool Routing::operator== (const Routing& other) const
{
    // The levels of both modes count: two Stereo Mix routings that differ only in volumeChannel1
    // are unequal.
    for (auto& level : AmplifierParameters::levels)
        if (this->*level.field != other.*level.field)
            return false;

    return stereoMode == other.stereoMode;
}

namespace AmplifierParameters
{
namespace
{
    constexpr bool levelsAreInTheOrderOfLevel()
    {
        for (size_t i = 0; i < std::size (levels); ++i)
            if (levels[i].level != (Level) i)
                return false;

        return true;
    }

    static_assert (levelsAreInTheOrderOfLevel(), "parameterOf finds a level's row by its place");
    static_assert (std::size (modes) == 2 && modes[0].stereoMode != modes[1].stereoMode, "a mode is a bool in the routing and the settings file");

    /** "A", "A and B", "A, B and C" */
    juce::String listed (const juce::StringArray& items)
    {
        // An empty list gives an empty string and a single item stands alone, so below there is a
        // last item to split off.
        if (items.size() < 2)
            return items.joinIntoString ({});

        juce::StringArray allButLast (items);
        allButLast.remove (allButLast.size() - 1);
        return allButLast.joinIntoString (", ") + " and " + items[items.size() - 1];
    }

    juce::String countInWords (size_t count, const char* thing)
    {
        const char* const numbers[] = { "no", "one", "two", "three", "four", "five" };
        auto number = count < std::size (numbers) ? juce::String (numbers[count]) : juce::String ((int) count);
        return number + " " + thing + (count == 1 ? "" : "s");
    }
} // namespace

const Mode& modeOf (bool stereoMode)
{
    // The search cannot end without a row, because the assertion on modes leaves one for true and
    // one for false.
    return *std::find_if (std::begin (modes), std::end (modes), [stereoMode] (const Mode& mode)
                          { return mode.stereoMode == stereoMode; });
}

const Mode* findMode (const juce::String& word)
{
    for (auto& mode : modes)
        if (word == mode.word)
            return &mode;

    return nullptr;
}

const LevelParameter& parameterOf (Level level)
{
    return levels[(size_t) level];
}

std::vector<const LevelParameter*> levelsOf (bool stereoMode)
{
    // The pointers lead into the constant table, so they stay valid after the vector is gone.
    std::vector<const LevelParameter*> ofMode;

    for (auto& level : levels)
        if (level.ofStereoMode == stereoMode)
            ofMode.push_back (&level);

    return ofMode;
}

// A level outside a data byte's range can only come from a hand-edited settings
// file; it is sent limited, so that it can never pose as a status byte.
unsigned char levelAsDataByte (int level)
{
    // -3 becomes 0 and 200 becomes 127, but 15 passes unchanged although it is above maxLevel.
    return (unsigned char) std::clamp (level, 0, 127);
}

std::vector<ParameterWrite> fullSetOf (const Routing& routing)
{
    // Split with levels 3 and 7 gives {1, 8, 1}, {1, 10, 3}, {1, 11, 7}; volumeMix is left out.
    std::vector<ParameterWrite> writes { { msb, routingMode, modeOf (routing.stereoMode).value } };

    for (auto* level : levelsOf (routing.stereoMode))
        writes.push_back ({ msb, level->number, levelAsDataByte (routing.*level->field) });

    return writes;
}

Routing withMode (Routing routing, bool stereoMode, const std::vector<int>& given)
{
    routing.stereoMode = stereoMode;
    auto ofMode = levelsOf (stereoMode);

    // Split with only {4} given sets volumeChannel1 and keeps volumeChannel2. The values are
    // stored without a range check.
    for (size_t i = 0; i < given.size() && i < ofMode.size(); ++i)
        routing.*ofMode[i]->field = given[i];

    return routing;
}

//==============================================================================
juce::String levelRangeInWords()
{
    return "a whole number of dB from " + juce::String (minLevel) + " to " + juce::String (maxLevel);
}

juce::String levelsInWords (bool stereoMode)
{
    auto ofMode = levelsOf (stereoMode);
    juce::StringArray owners;

    for (auto* level : ofMode)
        owners.add (juce::String (ofMode.size() == 1 ? modeOf (stereoMode).name : level->inWords) + "'s");

    return countInWords (ofMode.size(), "level") + ", " + listed (owners);
}

juce::String modeWordsInWords()
{
    juce::StringArray words;

    for (auto& mode : modes)
        words.add ("\"" + juce::String (mode.word) + "\"");

    return words.joinIntoString (" or ");
}
} // namespace AmplifierParameters
