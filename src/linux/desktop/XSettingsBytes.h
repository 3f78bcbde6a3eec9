#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** The integer settings in an XSETTINGS manager's _XSETTINGS_SETTINGS
    property, by name, in either byte order. Strings and colours are passed
    over; the settings before a damaged or cut-off one are kept.
*/
std::map<juce::String, int> readXSettingsIntegers (const void* data, size_t size);
