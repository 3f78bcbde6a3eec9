#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** One open MIDI output port; deleting it closes the port. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    /** Hands the message to the operating system at once, on the calling thread. */
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

/** The operating system's MIDI output ports, reduced to what the program needs.

    The program hands its users the system's ports; tests hand them ports of
    their own that record every byte.

    An identifier stands for one appearance of a port: a port that vanishes
    and comes back, even under the same name and address, gets a new one, so
    that a connection to the old appearance is never taken for a live one.
*/
class MidiPorts : private juce::Timer
{
public:
    /** Hears that the list of output ports has changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Called on the message thread once a burst of changes has settled,
            and only when the list differs from the one last handed out.
        */
        virtual void midiPortsChanged() = 0;
    };

    ~MidiPorts() override;

    /** The output ports as the system lists them now, in its order. */
    juce::Array<juce::MidiDeviceInfo> getOutputs();

    /** Opens the port with this identifier if it is still there.
        Returns null when it is gone or cannot be opened.
    */
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;

    /** False where the system does not tell about its changes: then only
        another getOutputs() shows them.
    */
    virtual bool announcesChanges() const = 0;

    /** Empty where the system has MIDI; otherwise why it has none, so that
        there are no ports at all, in words: "the ALSA sequencer cannot be
        opened (No such file or directory)".
    */
    virtual juce::String getSystemError() const = 0;

    void addListener (Listener*);
    void removeListener (Listener*);

    /** Who says that the system has no MIDI (getSystemError()). */
    enum class SystemError
    {
        saidOnStderr, // one line, once the ports are first asked for
        leftToCaller
    };

    /** The system's ports, through juce::MidiOutput. On Linux changes are announced.
        clientName: how the program shows itself to the MIDI system and on stderr.
    */
    static std::unique_ptr<MidiPorts> openSystemPorts (const juce::String& clientName, SystemError = SystemError::saidOnStderr);

protected:
    /** settleMilliseconds: how long after the first change of a burst the listeners hear of it. */
    explicit MidiPorts (int settleMilliseconds = 300);

    /** The list as the system has it now. */
    virtual juce::Array<juce::MidiDeviceInfo> readOutputs() = 0;

    /** Implementations call this for every change the system reports. */
    void portsChanged();

    /** True from a reported change until its burst has been dealt with. */
    bool isChangePending() const { return isTimerRunning(); }

private:
    void timerCallback() override;

    const int settleMilliseconds;
    juce::Array<juce::MidiDeviceInfo> lastHandedOut;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (MidiPorts)
};
