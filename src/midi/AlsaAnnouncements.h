#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>

/** The ALSA sequencer's announcements of ports and clients that come, change
    and go, received on the framework's Linux event loop: nothing runs while
    nothing happens.

    It counts how often each port address has gone, so that a port that comes
    back at the same address can be told from the one that went. Linux only.
*/
class AlsaAnnouncements
{
public:
    /** onChange: called on the message thread after announcements that may
        change the list of ports.
    */
    AlsaAnnouncements (const juce::String& clientName, std::function<void()> onChange);
    ~AlsaAnnouncements();

    /** Empty when the announcements are received; otherwise why not. */
    juce::String getError() const { return error; }

    /** False when not even the sequencer could be opened: the system has no MIDI. */
    bool foundSequencer() const { return sequencerFound; }

    /** How often the port of the framework's identifier ("client-port") has gone
        since the announcements were first received; the port is remembered, so
        that its going is counted also when only its client announces that.
    */
    int getDepartures (const juce::String& portIdentifier);

private:
    struct Sequencer;

    void readAnnouncements();

    std::function<void()> onChange;
    std::unique_ptr<Sequencer> sequencer;
    juce::String error;
    bool sequencerFound = false;
    std::map<std::pair<int, int>, int> departures;

    JUCE_DECLARE_NON_COPYABLE (AlsaAnnouncements)
};
