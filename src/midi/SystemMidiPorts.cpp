#include "MidiPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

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

class SystemMidiPorts final : public MidiPorts
{
public:
    juce::StringArray getOutputNames() override
    {
        juce::StringArray names;

        for (auto& device : juce::MidiOutput::getAvailableDevices())
            names.add (device.name);

        return names;
    }

    std::unique_ptr<MidiOutputPort> openOutput (int index) override
    {
        // The list is read again now: an index names whatever port holds that place at this moment.
        auto devices = juce::MidiOutput::getAvailableDevices();

        if (! juce::isPositiveAndBelow (index, devices.size()))
            return {};

        if (auto output = juce::MidiOutput::openDevice (devices.getReference (index).identifier))
            return std::make_unique<SystemOutputPort> (std::move (output));

        return {};
    }
};
} // namespace

MidiPorts& MidiPorts::system()
{
    static SystemMidiPorts ports;
    return ports;
}
