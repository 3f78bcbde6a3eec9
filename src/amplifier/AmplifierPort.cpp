#include "AmplifierPort.h"

int findAmplifierPort (const juce::StringArray& portNames, const juce::String& fragment)
{
    for (int i = 0; i < portNames.size(); ++i)
        if (portNames[i].containsIgnoreCase (fragment))
            return i;

    return -1;
}

int findAmplifierPort (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& fragment)
{
    juce::StringArray names;

    for (auto& port : ports)
        names.add (port.name);

    return findAmplifierPort (names, fragment);
}
