#pragma once

#include "X11EventDrain.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Lets the framework's windows sleep while nothing happens.

    Each window the framework shows draws its pending paints from a timer at
    the display's rate, which it never stops; while one of these exists, that
    timer runs only from a repaint's request until the paint is drawn. And the
    framework's check of which top-level window is active, which goes on every
    1.7 s for ever and asks the X server whether the window is minimised, is
    stopped a while after the last X event: each change of focus comes with
    one, and starts it again. The desktop's pointer poll, there for moves
    outside the program's windows, which nothing here follows, is stopped
    after each run of X events, unless a menu or another modal window is up.

    Create it once the display is open, with the program's event drain, and
    delete it before the drain. Anywhere but Linux it does nothing.
*/
class SleepingWindows : private X11EventDrain::Listener
    , private juce::Timer
{
public:
    explicit SleepingWindows (X11EventDrain&);
    ~SleepingWindows() override;

    /** How long the focus check runs after the last X event, in milliseconds:
        long enough for the framework's first checks of a change (10 ms, then twice as long each time).
    */
    static constexpr int focusSettleMilliseconds = 3000;

private:
    void eventsArrived() override;
    void timerCallback() override;

    struct Hook;
    X11EventDrain& drain;
    std::unique_ptr<Hook> hook;

    JUCE_DECLARE_NON_COPYABLE (SleepingWindows)
};
