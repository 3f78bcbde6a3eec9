#pragma once

#include "midi/MidiPorts.h"

#include <string>
#include <vector>

/** Ports for the tests: the list is whatever the test puts in `names`, and
    every open, close and message is written to `events` in the order it happened,
    messages as a MIDI monitor shows them ("B0 63 01").
*/
class RecordingMidiPorts final : public MidiPorts
{
public:
    juce::StringArray names;    // the ports the system lists right now
    juce::StringArray refusing; // ports that exist but fail to open
    std::vector<std::string> events;

    juce::StringArray getOutputNames() override { return names; }

    std::unique_ptr<MidiOutputPort> openOutput (int index) override
    {
        if (! juce::isPositiveAndBelow (index, names.size()) || refusing.contains (names[index]))
            return {};

        return std::make_unique<Port> (*this, names[index]);
    }

    /** Only the messages, in order. */
    std::vector<std::string> messages() const
    {
        std::vector<std::string> result;

        for (auto& e : events)
            if (isMessage (e))
                result.push_back (e);

        return result;
    }

    /** The messages and the opens and closes since the last call. */
    std::vector<std::string> takeEvents() { return std::exchange (events, {}); }

    std::vector<std::string> takeMessages()
    {
        auto result = messages();
        events.clear();
        return result;
    }

    int openPorts = 0;

    static bool isMessage (const std::string& e) { return e.rfind ("open ", 0) != 0 && e.rfind ("close ", 0) != 0; }

    static std::string hex (const juce::MidiMessage& m)
    {
        juce::String text;

        for (int i = 0; i < m.getRawDataSize(); ++i)
            text << (i > 0 ? " " : "") << juce::String::toHexString (m.getRawData()[i]).paddedLeft ('0', 2).toUpperCase();

        return text.toStdString();
    }

private:
    class Port final : public MidiOutputPort
    {
    public:
        Port (RecordingMidiPorts& o, const juce::String& n)
            : owner (o)
            , name (n)
        {
            ++owner.openPorts;
            owner.events.push_back ("open " + name.toStdString());
        }

        ~Port() override
        {
            --owner.openPorts;
            owner.events.push_back ("close " + name.toStdString());
        }

        void sendMessageNow (const juce::MidiMessage& m) override { owner.events.push_back (hex (m)); }

    private:
        RecordingMidiPorts& owner;
        juce::String name;
    };
};
