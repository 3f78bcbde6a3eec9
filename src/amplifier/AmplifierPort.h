#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** What the amplifier's MIDI output port has in its name, in some letter case. */
constexpr const char* amplifierPortFragment = "TAMRIN";

/** The index of the first name that contains the fragment in any letter case, or -1. */
int findAmplifierPort (const juce::StringArray& portNames, const juce::String& fragment = amplifierPortFragment);

/** The index of the first port whose name contains the fragment in any letter case, or -1. */
int findAmplifierPort (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& fragment = amplifierPortFragment);
