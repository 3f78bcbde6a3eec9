#pragma once

#include <juce_core/juce_core.h>

/** A port name as the framework's ALSA code hands it over, read again as the
    UTF-8 that ALSA holds. The framework (JUCE 7.0.5) takes the name's bytes
    one character each, so "Tämrin" comes as "TÃ¤mrin"; bytes that are not
    UTF-8 keep that one-character-a-byte reading.
*/
juce::String decodeAlsaPortName (const juce::String& asTheFrameworkReadsIt);
