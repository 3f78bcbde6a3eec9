#pragma once

#include "amplifier/AmplifierParameters.h"

#include <juce_data_structures/juce_data_structures.h>

/** The keys under which the user settings keep the routing. */
extern const char* const szVolumeMix;
extern const char* const szVolumeChannel1;
extern const char* const szVolumeChannel2;
extern const char* const szStereoMode;

/** The stored routing; a key that neither the user's nor the common settings hold gives its default. */
Routing readRouting (juce::PropertySet& settings);

/** Sets the four values; the settings are marked as changed only where a text differs or a key was missing. */
void writeRouting (juce::PropertySet& settings, const Routing& routing);
