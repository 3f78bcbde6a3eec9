/*
 * Registers a descriptor with JUCE's Linux event loop and moves it between sets of poll events;
 * the constructor, the destructor and later changes all go through setEvents.
 */
#include "LoopDescriptor.h"

#include <juce_events/juce_events.h>

LoopDescriptor::LoopDescriptor (int descriptor, std::function<void()> callback, short wanted)
    : fd (descriptor)
    , onReady (std::make_shared<std::function<void()>> (std::move (callback)))
{
    setEvents (wanted);
}

LoopDescriptor::~LoopDescriptor()
{
    setEvents (0);
}

void LoopDescriptor::setEvents (short wanted)
{
    if (wanted == events)
        return;

    // The events are fixed at registration, so going from POLLIN to POLLIN | POLLOUT means
    // unregistering first.
    if (events != 0)
        juce::LinuxEventLoop::unregisterFdCallback (fd);

    events = wanted;

    if (events == 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (
        fd,
        [weak = std::weak_ptr<std::function<void()>> (onReady)] (int)
        {
            // The owner may have gone earlier in this turn of the loop.
            if (auto callback = weak.lock())
                (*callback)();
        },
        events);
}
