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
} // namespace AmplifierParameters
