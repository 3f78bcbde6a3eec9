#include "MidiPorts.h"

#if JUCE_LINUX
#include "AlsaAnnouncements.h"
#include "Utf8PortNames.h"

#include <alsa/asoundlib.h>

#elif JUCE_WINDOWS
#include "DeviceChangesWindows.h"
#endif

#include <iostream>
#include <map>

namespace
{
class SystemOutputPort final : public MidiOutputPort
{
public:
    explicit SystemOutputPort (std::unique_ptr<juce::MidiOutput> openedOutput)
        : output (std::move (openedOutput))
    {
    }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        output->sendMessageNow (message);
    }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

#if JUCE_LINUX
// The library's own reports are raw source locations; the program says in one line what matters.
void keepQuiet (const char*, int, const char*, int, const char*, ...)
{
}
#endif

/** The system's ports through juce::MidiOutput. An identifier is the
    framework's, followed by how often that port has gone before, where the
    system announces it.
*/
class SystemMidiPorts final : public MidiPorts
{
public:
    SystemMidiPorts (const juce::String& name, SystemError whoSaysIt)
    {
#if JUCE_LINUX
        snd_lib_error_set_handler (keepQuiet);

        announcements = std::make_unique<AlsaAnnouncements> (name + " port watcher", [this]
                                                             { portsChanged(); });

        if (auto error = announcements->getError(); error.isNotEmpty())
        {
            if (! announcements->foundSequencer())
                systemError = error;

            // Said once the ports are first asked for: a program that never lists them has nothing to say.
            if (whoSaysIt == SystemError::saidOnStderr)
                unavailable = name + ": no MIDI ports: " + error;

            announcements.reset();
        }
#elif JUCE_WINDOWS
        juce::ignoreUnused (name, whoSaysIt);

        deviceChanges = std::make_unique<DeviceChanges> ([this]
                                                         { portsChanged(); });

        // Without its notices the list shows a change only when it is read again.
        if (deviceChanges->getError().isNotEmpty())
            deviceChanges.reset();
#else
        juce::ignoreUnused (name, whoSaysIt);
#endif
    }

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        for (auto& port : readOutputs())
            if (port.identifier == identifier)
                if (auto output = juce::MidiOutput::openDevice (frameworkIdentifier (identifier)))
                    return std::make_unique<SystemOutputPort> (std::move (output));

        return {};
    }

    bool announcesChanges() const override
    {
#if JUCE_LINUX
        return announcements != nullptr;
#elif JUCE_WINDOWS
        return deviceChanges != nullptr;
#else
        // Elsewhere the list shows a change only when it is read again.
        return false;
#endif
    }

    juce::String getSystemError() const override
    {
        return systemError;
    }

protected:
    juce::Array<juce::MidiDeviceInfo> readOutputs() override
    {
        if (unavailable.isNotEmpty())
            std::cerr << std::exchange (unavailable, {}) << std::endl;

        auto ports = juce::MidiOutput::getAvailableDevices();
        auto framework = ports;

#if JUCE_LINUX
        for (auto& port : ports)
            port.name = decodeAlsaPortName (port.name);

        if (announcements != nullptr)
            for (auto& port : ports)
                if (auto departures = announcements->getDepartures (port.identifier); departures > 0)
                    port.identifier << separator << departures;
#elif JUCE_WINDOWS
        if (deviceChanges != nullptr)
            for (auto& port : ports)
                if (auto departures = deviceChanges->getDepartures (port.identifier); departures > 0)
                    port.identifier << separator << departures;
#endif

        // Kept as read, not cut from ours: a name in place of a path may hold the separator itself.
        frameworkIdentifiers.clear();

        for (int i = 0; i < ports.size(); ++i)
            frameworkIdentifiers[ports.getReference (i).identifier] = framework.getReference (i).identifier;

        return ports;
    }

private:
    static constexpr const char* separator = "/";

    juce::String frameworkIdentifier (const juce::String& identifier) const
    {
        auto found = frameworkIdentifiers.find (identifier);
        return found != frameworkIdentifiers.end() ? found->second : juce::String();
    }

    std::map<juce::String, juce::String> frameworkIdentifiers; // ours to the framework's, from the last read

    juce::String systemError;
    juce::String unavailable; // why there are no ports, until it has been said

#if JUCE_LINUX
    std::unique_ptr<AlsaAnnouncements> announcements;
#elif JUCE_WINDOWS
    std::unique_ptr<DeviceChanges> deviceChanges;
#endif
};
} // namespace

std::unique_ptr<MidiPorts> MidiPorts::openSystemPorts (const juce::String& clientName, SystemError whoSaysIt)
{
    return std::make_unique<SystemMidiPorts> (clientName, whoSaysIt);
}
