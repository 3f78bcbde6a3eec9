#include "RoutingSettings.h"

const char* const szVolumeMix = "VolumeMix";
const char* const szVolumeChannel1 = "VolumeCh1";
const char* const szVolumeChannel2 = "VolumeCh2";
const char* const szStereoMode = "StereoMode";

Routing readRouting (juce::PropertySet& settings)
{
    Routing routing;
    routing.volumeMix = settings.getIntValue (szVolumeMix, 0);
    routing.volumeChannel1 = settings.getIntValue (szVolumeChannel1, 0);
    routing.volumeChannel2 = settings.getIntValue (szVolumeChannel2, 0);
    routing.stereoMode = settings.getBoolValue (szStereoMode, true);
    return routing;
}

void writeRouting (juce::PropertySet& settings, const Routing& routing)
{
    settings.setValue (szVolumeMix, juce::var (routing.volumeMix));
    settings.setValue (szVolumeChannel1, juce::var (routing.volumeChannel1));
    settings.setValue (szVolumeChannel2, juce::var (routing.volumeChannel2));
    settings.setValue (szStereoMode, juce::var (routing.stereoMode));
}
