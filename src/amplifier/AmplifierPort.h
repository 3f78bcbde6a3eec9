#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** What the amplifier's MIDI output port has in its name, in some letter case. */
constexpr const char* amplifierPortFragment = "TAMRIN";

/** The index of the first name that contains the fragment in any letter case, or -1. */
int findAmplifierPort (const juce::StringArray& portNames, const juce::String& fragment = amplifierPortFragment);

/** The index of the first port whose name contains the fragment in any letter case, or -1. */
int findAmplifierPort (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& fragment = amplifierPortFragment);

/** The index of the port with this identifier, or -1 (also for an empty one). */
int findPort (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& identifier);

/** Following the ports as they change, the one rule of the window and of
    `tamrinctl watch`: the index of the amplifier's port to connect to now, or
    -1. A port that is open stays, with its connection, while it is listed,
    wherever it is listed now; with none open (openPort empty), or once the
    open one has gone, the amplifier's port is connected as at the start.
*/
int findPortToConnect (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& openPort, const juce::String& fragment = amplifierPortFragment);
