#pragma once

#include <cstddef>
#include <vector>

/** The amplifier's recording set-up: the routing mode and the three sensitivity levels. */
struct Routing
{
    bool stereoMode = true; // true: Stereo Mix; false: Split
    int volumeMix = 0;      // dB, Stereo Mix
    int volumeChannel1 = 0; // dB, Split, channel 1 (left)
    int volumeChannel2 = 0; // dB, Split, channel 2 (right)

    bool operator== (const Routing& other) const
    {
        return stereoMode == other.stereoMode && volumeMix == other.volumeMix && volumeChannel1 == other.volumeChannel1 && volumeChannel2 == other.volumeChannel2;
    }

    bool operator!= (const Routing& other) const { return ! operator== (other); }
};

/** One NRPN parameter write: the number's MSB and LSB, and the value. */
struct ParameterWrite
{
    unsigned char msb;
    unsigned char lsb;
    unsigned char value;
};

/** The amplifier's NRPN parameters. */
namespace AmplifierParameters
{
constexpr unsigned char msb = 1; // every number has this MSB

constexpr unsigned char routingMode = 8; // 0: Stereo Mix, 1: Split
constexpr unsigned char mixLevel = 9;
constexpr unsigned char channel1Level = 10;
constexpr unsigned char channel2Level = 11;

/** The sensitivity a slider offers, in whole dB. */
constexpr int minLevel = 0;
constexpr int maxLevel = 10;

/** Every message goes out on MIDI channel 1. */
constexpr int midiChannel = 0;

/** The data byte that carries a level. */
unsigned char levelAsDataByte (int level);

/** What sets a mode and its levels, in the order it is sent: the mode first. */
std::vector<ParameterWrite> fullSetOf (const Routing&);

/** The routing with this mode chosen and its levels given in order: Stereo
    Mix's one, or channel 1's then channel 2's. A level not given stays; more
    than the mode has are left out.
*/
Routing withMode (Routing, bool stereoMode, const std::vector<int>& levels);

/** How many levels a mode has: one for Stereo Mix, two for Split. */
constexpr size_t levelsOf (bool stereoMode) { return stereoMode ? 1 : 2; }
} // namespace AmplifierParameters
