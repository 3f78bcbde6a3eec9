#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** On Windows the framework puts what a window has to repaint on screen only
    at the display's next vertical blank. Where none comes (Wine, which has no
    vertical blanks to wait for; some remote desktops), a window would keep its
    first picture while what it holds changes.

    While one of these exists and no vertical blank has come, each message the
    message thread takes is followed, once the messages of that moment are
    handled, by the framework's pending repaints, as a vertical blank would
    bring them. The first vertical blank ends it: from then on the framework
    paints by itself. Nothing runs while no message comes.

    Windows only: elsewhere the framework's repaints need no help.
*/
class RepaintFallback
{
public:
    /** The window whose display's vertical blanks are watched. */
    explicit RepaintFallback (juce::Component& window);
    ~RepaintFallback();

private:
    struct Hook;
    std::unique_ptr<Hook> hook;

    JUCE_DECLARE_NON_COPYABLE (RepaintFallback)
};
