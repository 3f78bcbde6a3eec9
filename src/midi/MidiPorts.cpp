#include "MidiPorts.h"

MidiPorts::MidiPorts (int settle)
    : settleMilliseconds (settle)
{
}

MidiPorts::~MidiPorts()
{
    stopTimer();
}

juce::Array<juce::MidiDeviceInfo> MidiPorts::getOutputs()
{
    lastHandedOut = readOutputs();
    return lastHandedOut;
}

void MidiPorts::addListener (Listener* listener)
{
    listeners.add (listener);
}

void MidiPorts::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void MidiPorts::portsChanged()
{
    // A device brings its ports one at a time; the first change opens a window
    // in which the rest arrive, so that the listeners hear of them once. The
    // timer fires once per burst and only after the system reported a change:
    // nothing runs while the ports stay as they are.
    if (! isTimerRunning())
        startTimer (settleMilliseconds);
}

void MidiPorts::timerCallback()
{
    stopTimer();

    // Changes to ports that are not outputs (our own among them) reach nobody.
    if (readOutputs() == lastHandedOut)
        return;

    // gcc 12 takes the list's bookkeeping of its running iteration for a dangling pointer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    listeners.call ([] (Listener& l)
                    { l.midiPortsChanged(); });
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
