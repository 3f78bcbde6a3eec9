#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

/** The amplifier's recording set-up: the routing mode and the three sensitivity levels. */
struct Routing
{
    bool stereoMode = true; // true: Stereo Mix; false: Split
    int volumeMix = 0;      // dB, Stereo Mix
    int volumeChannel1 = 0; // dB, Split, channel 1 (left)
    int volumeChannel2 = 0; // dB, Split, channel 2 (right)

    /** The same mode and the same levels, all of them (AmplifierParameters::levels). */
    bool operator== (const Routing& other) const;

    bool operator!= (const Routing& other) const { return ! operator== (other); }
};

/** One NRPN parameter write: the number's MSB and LSB, and the value. */
struct ParameterWrite
{
    unsigned char msb;
    unsigned char lsb;
    unsigned char value;
};

/** What the amplifier has: its routing modes and its sensitivity levels, each
    with its NRPN parameter and the names the window, the session bus,
    tamrinctl and the settings file know it by. They all read them here.
*/
namespace AmplifierParameters
{
constexpr unsigned char msb = 1; // every number has this MSB

constexpr unsigned char routingMode = 8; // its value is the mode's, below

/** The sensitivity a level takes, in whole dB. */
constexpr int minLevel = 0;
constexpr int maxLevel = 10;

/** Every message goes out on MIDI channel 1. */
constexpr int midiChannel = 0;

/** The amplifier's object on the session bus, beside the levels' properties
    (LevelParameter::property): the mode's and the port's properties, and its calls.
*/
constexpr const char* modeProperty = "Mode";
constexpr const char* portProperty = "Port";
constexpr const char* setRoutingCall = "SetRouting";
constexpr const char* applyCall = "Apply";

/** The mode in the user's settings file, beside the levels' keys (LevelParameter::settingsKey). */
constexpr const char* modeSettingsKey = "StereoMode";

struct Mode
{
    bool stereoMode;     // as the routing holds it
    unsigned char value; // of routingMode
    const char* word;    // tamrinctl's command, and the Mode on the session bus
    const char* name;    // as the window and tamrinctl show it
};

enum class Level
{
    mix,
    channel1,
    channel2
};

struct LevelParameter
{
    Level level;
    bool ofStereoMode;    // the mode it belongs to
    unsigned char number; // the parameter's LSB
    int Routing::*field;
    const char* property;    // on the session bus
    const char* valueName;   // its place on tamrinctl's command line
    const char* caption;     // above its slider in the window
    const char* settingsKey; // in the user's settings file
    const char* inWords;     // in tamrinctl's and the session bus's sentences
};

// clang-format off
inline constexpr Mode modes[] = {
    { true,  0, "stereo", "Stereo Mix" },
    { false, 1, "split",  "Split" },
};

/** In the order of Level. A mode's levels are sent, given and shown in this order. */
inline constexpr LevelParameter levels[] = {
    { Level::mix,      true,  9,  &Routing::volumeMix,      "MixLevel",      "LEVEL", "Sensitivity (dB)",     "VolumeMix", "mix" },
    { Level::channel1, false, 10, &Routing::volumeChannel1, "Channel1Level", "CH1",   "Sensitivity Ch1 (dB)", "VolumeCh1", "channel 1" },
    { Level::channel2, false, 11, &Routing::volumeChannel2, "Channel2Level", "CH2",   "Sensitivity Ch2 (dB)", "VolumeCh2", "channel 2" },
};
// clang-format on

/** The two modes by name, for the places that choose one of them. */
inline constexpr const Mode& stereoMixMode = modes[0];
inline constexpr const Mode& splitMode = modes[1];

/** The row of a mode. */
const Mode& modeOf (bool stereoMode);

/** The mode of this word, exactly as written; nullptr for none. */
const Mode* findMode (const juce::String& word);

/** The row of a level. */
const LevelParameter& parameterOf (Level);

/** A mode's levels, in order. */
std::vector<const LevelParameter*> levelsOf (bool stereoMode);

/** The most levels a mode has: the sliders the window needs. */
constexpr size_t mostLevelsOfAMode()
{
    size_t most = 0;

    for (auto& mode : modes)
    {
        size_t count = 0;

        for (auto& level : levels)
            count += level.ofStereoMode == mode.stereoMode ? 1 : 0;

        most = count > most ? count : most;
    }

    return most;
}

constexpr bool isLevel (int decibels) { return decibels >= minLevel && decibels <= maxLevel; }

/** The data byte that carries a level. */
unsigned char levelAsDataByte (int level);

/** What sets a mode and its levels, in the order it is sent: the mode first. */
std::vector<ParameterWrite> fullSetOf (const Routing&);

/** The routing with this mode chosen and its levels given in order: Stereo
    Mix's one, or channel 1's then channel 2's. A level not given stays; more
    than the mode has are left out.
*/
Routing withMode (Routing, bool stereoMode, const std::vector<int>& levels);

//==============================================================================
/** "a whole number of dB from 0 to 10" */
juce::String levelRangeInWords();

/** "one level, Stereo Mix's", "two levels, channel 1's and channel 2's": a
    mode's only level is named by the mode.
*/
juce::String levelsInWords (bool stereoMode);

/** "\"stereo\" or \"split\"" */
juce::String modeWordsInWords();
} // namespace AmplifierParameters
