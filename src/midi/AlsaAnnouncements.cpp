/*
 * Subscribes a hidden ALSA port to the system's announcements and lets the event loop call
 * readAnnouncements() when some are waiting. Each call empties the queue, raises the departure
 * counts of ports that went, and reports at most one change. If set-up fails, the sequencer is
 * released and the error text says why.
 */
#include "AlsaAnnouncements.h"

#include "linux/loop/LoopDescriptor.h"

#include <alsa/asoundlib.h>

struct AlsaAnnouncements::Sequencer
{
    ~Sequencer()
    {
        // The descriptor watches a file descriptor that belongs to the handle, so it must leave
        // the loop before the handle is closed.
        descriptor = nullptr;

        if (handle != nullptr)
            snd_seq_close (handle);
    }

    snd_seq_t* handle = nullptr;
    std::unique_ptr<LoopDescriptor> descriptor;
};

namespace
{
// "128-0" becomes { 128, 0 }, the same client and port pair that the events carry.
std::pair<int, int> addressOf (const juce::String& portIdentifier)
{
    return { portIdentifier.upToFirstOccurrenceOf ("-", false, false).getIntValue(),
             portIdentifier.fromFirstOccurrenceOf ("-", false, false).getIntValue() };
}

juce::String describe (int alsaError)
{
    return juce::String (snd_strerror (alsaError));
}
} // namespace

AlsaAnnouncements::AlsaAnnouncements (const juce::String& clientName, std::function<void()> changeCallback)
    : onChange (std::move (changeCallback))
    , sequencer (std::make_unique<Sequencer>())
{
    // Refers into the Sequencer object, so it must not be used after sequencer.reset().
    auto& seq = sequencer->handle;

    // Non-blocking mode is what lets the reading loop end: an empty queue gives an error instead
    // of waiting on the message thread.
    if (auto result = snd_seq_open (&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK); result < 0)
    {
        seq = nullptr;
        sequencer.reset();
        error = "the ALSA sequencer cannot be opened (" + describe (result) + ")";
        return;
    }

    // Stays true if the subscription below fails, which tells missing announcements from a missing
    // sequencer.
    sequencerFound = true;
    snd_seq_set_client_name (seq, clientName.toRawUTF8());

    // A port that takes what the system announces, hidden from everyone's port lists.
    auto port = snd_seq_create_simple_port (seq,
                                            "announcements",
                                            SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                            SND_SEQ_PORT_TYPE_APPLICATION);
    // Carries the error of whichever step failed first, port creation or subscription.
    auto connected = port < 0 ? port : snd_seq_connect_from (seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);

    pollfd descriptor {};

    if (connected < 0 || snd_seq_poll_descriptors (seq, &descriptor, 1, POLLIN) != 1)
    {
        sequencer.reset();
        error = "the ALSA sequencer does not announce its ports (" + describe (connected < 0 ? connected : -EINVAL) + ")";
        return;
    }

    sequencer->descriptor = std::make_unique<LoopDescriptor> (
        descriptor.fd,
        [this]
        { readAnnouncements(); },
        POLLIN);
}

// Defaulted here because Sequencer is a complete type only in this file.
AlsaAnnouncements::~AlsaAnnouncements() = default;

int AlsaAnnouncements::getDepartures (const juce::String& portIdentifier)
{
    // Looking up an unknown address adds it with a count of 0, which is how a port becomes known
    // to the client exit case.
    return departures[addressOf (portIdentifier)];
}

void AlsaAnnouncements::readAnnouncements()
{
    auto mayHaveChanged = false;

    for (;;)
    {
        snd_seq_event_t* event = nullptr;
        auto result = snd_seq_event_input (sequencer->handle, &event);

        if (result == -ENOSPC)
        {
            // Announcements were lost: any port may have gone and come back.
            for (auto& entry : departures)
                ++entry.second;

            mayHaveChanged = true;
            continue;
        }

        if (result < 0 || event == nullptr)
            break;

        auto address = std::make_pair ((int) event->data.addr.client, (int) event->data.addr.port);

        switch (event->type)
        {
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_CHANGE:
                mayHaveChanged = true;
                break;

            case SND_SEQ_EVENT_PORT_EXIT:
                ++departures[address];
                mayHaveChanged = true;
                break;

            case SND_SEQ_EVENT_CLIENT_EXIT:
                // Only clients whose ports were listed matter: the framework's own
                // client comes and goes each time it lists the ports.
                for (auto& entry : departures)
                {
                    // One client takes all its known ports with it: if 20-0 and 20-1 were looked
                    // up, the exit of client 20 raises both.
                    if (entry.first.first == address.first)
                    {
                        ++entry.second;
                        mayHaveChanged = true;
                    }
                }
                break;

            default:
                break;
        }
    }

    // Called after the queue is empty, so a burst read in one go gives a single call.
    if (mayHaveChanged)
        onChange();
}
