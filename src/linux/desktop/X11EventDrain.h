#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** Keeps X events from waiting unseen in Xlib's own queue.

    The framework reads X events only when the display connection becomes
    readable. But any X request that waits for a reply (a timer asking where
    the pointer is, a repaint asking whether the window is minimised) makes
    Xlib read everything that came before the reply, input events included,
    into its queue. The connection is then empty, and a click waits there until
    some other event happens to arrive, which on a quiet desktop may be never.

    While one of these exists, every event that Xlib queues makes the message
    loop run the framework's own display callback once more, soon after.

    Create it once the display is open and delete it before the display is
    closed. Anywhere but Linux it does nothing.
*/
class X11EventDrain
{
public:
    X11EventDrain();
    ~X11EventDrain();

    /** Told on the message thread, soon after X events arrived, once for a run of them. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void eventsArrived() = 0;
    };

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

private:
    struct Hook;
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<Hook> hook;
};
