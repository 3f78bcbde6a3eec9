/*
 * Finds a port by a fragment of its name or by its identifier, and answers with an index or -1.
 * findPortToConnect joins the two searches: a listed open port rules out the search by name.
 */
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

int findPort (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& identifier)
{
    for (int i = 0; i < ports.size() && identifier.isNotEmpty(); ++i)
        if (ports.getReference (i).identifier == identifier)
            return i;

    return -1;
}

int findPortToConnect (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& openPort, const juce::String& fragment)
{
    // Here -1 means that the connection stands, even if an amplifier is listed.
    if (findPort (ports, openPort) >= 0)
        return -1;

    return findAmplifierPort (ports, fragment);
}
