#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** One open MIDI output port; deleting it closes the port. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    /** Hands the message to the operating system at once, on the calling thread. */
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

/** The operating system's MIDI output service, reduced to what the panel needs.

    The application hands the panel the system's ports; tests hand it ports of
    their own that record every message.
*/
class MidiPorts
{
public:
    virtual ~MidiPorts() = default;

    /** The names of the output ports; a name's position is the index that openOutput() takes. */
    virtual juce::StringArray getOutputNames() = 0;

    /** Opens the port that holds this index in the list as it is now.
        Returns null when there is no such port or it cannot be opened.
    */
    virtual std::unique_ptr<MidiOutputPort> openOutput (int index) = 0;

    /** The real ports, through juce::MidiOutput. */
    static MidiPorts& system();
};
