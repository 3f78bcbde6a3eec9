#pragma once

#include "midi/MidiPorts.h"
#include "testing/MessageQueue.h"

#include <map>
#include <string>
#include <vector>

/** Messages and port events as a MIDI monitor lists them: "open TAMRIN", "B0 63 01". */
using Events = std::vector<std::string>;

/** Port names as the tests' tables hold them: plain strings, because the test
    framework keeps every case until after the framework's leak detector has
    counted, and a juce::StringArray kept that long reads as a leak.
*/
using PortNames = std::vector<juce::String>;

inline juce::StringArray toStringArray (const PortNames& names)
{
    return juce::StringArray (names.data(), (int) names.size());
}

/** Ports for the tests: the list is whatever the test puts in `names`, and
    every open, close and message is written to `events` in the order it happened,
    messages as a MIDI monitor shows them ("B0 63 01").

    Like the system's, the ports announce their changes, but only when the test
    says so (announce()), so that a test decides what makes one burst.
*/
class RecordingMidiPorts final : public MidiPorts
{
public:
    // Short, so that the tests wait little; a burst is what is announced before the message loop runs.
    RecordingMidiPorts()
        : MidiPorts (5)
    {
    }

    juce::StringArray names;    // the ports the system lists right now
    juce::StringArray refusing; // ports that exist but fail to open
    juce::String systemError;   // set: the system has no MIDI, and so no ports, for this reason
    Events events;

    /** The port of this name has vanished and come back since: it is a new appearance. */
    void replug (const juce::String& name) { ++returns[name]; }

    /** The system reports a change of its ports. */
    void announce() { portsChanged(); }

    /** Runs the message loop until the announced changes have reached the listeners,
        and what that delivery queued in turn (the device list's notification).
    */
    void deliverAnnouncement()
    {
        while (isChangePending())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        deliverQueuedMessages (2);
    }

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        for (auto& port : readOutputs())
            if (port.identifier == identifier)
                return refusing.contains (port.name) ? nullptr : std::make_unique<Port> (*this, port.name);

        return {};
    }

    bool announcesChanges() const override { return systemError.isEmpty(); }

    juce::String getSystemError() const override { return systemError; }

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

protected:
    juce::Array<juce::MidiDeviceInfo> readOutputs() override
    {
        juce::Array<juce::MidiDeviceInfo> ports;
        std::map<juce::String, int> sameNameBefore;

        if (systemError.isNotEmpty())
            return ports;

        for (auto& name : names)
            ports.add ({ name, name + "#" + juce::String (sameNameBefore[name]++) + "/" + juce::String (returns[name]) });

        return ports;
    }

private:
    std::map<juce::String, int> returns;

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
