#pragma once

#include "amplifier/AmplifierParameters.h"

#include <juce_data_structures/juce_data_structures.h>

/** The key under which the user settings keep the mode; each level has its own, in AmplifierParameters. */
extern const char* const szStereoMode;

/** The stored routing; a key that neither the user's nor the common settings hold gives its default. */
Routing readRouting (juce::PropertySet& settings);

/** Sets the mode and the levels; the settings are marked as changed only where a text differs or a key was missing. */
void writeRouting (juce::PropertySet& settings, const Routing& routing);
