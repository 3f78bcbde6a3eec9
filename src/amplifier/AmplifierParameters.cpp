#include "AmplifierParameters.h"

#include <algorithm>

namespace AmplifierParameters
{
// A level outside a data byte's range can only come from a hand-edited settings
// file; it is sent limited, so that it can never pose as a status byte.
unsigned char levelAsDataByte (int level)
{
    return (unsigned char) std::clamp (level, 0, 127);
}

std::vector<ParameterWrite> fullSetOf (const Routing& routing)
{
    if (routing.stereoMode)
        return { { msb, routingMode, 0 },
                 { msb, mixLevel, levelAsDataByte (routing.volumeMix) } };

    return { { msb, routingMode, 1 },
             { msb, channel1Level, levelAsDataByte (routing.volumeChannel1) },
             { msb, channel2Level, levelAsDataByte (routing.volumeChannel2) } };
}
Routing withMode (Routing routing, bool stereoMode, const std::vector<int>& levels)
{
    routing.stereoMode = stereoMode;
    int* held[] = { &routing.volumeMix, &routing.volumeChannel1, &routing.volumeChannel2 };
    auto first = stereoMode ? 0u : 1u;

    for (size_t i = 0; i < levels.size() && i < levelsOf (stereoMode); ++i)
        *held[first + i] = levels[i];

    return routing;
}
} // namespace AmplifierParameters
