#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tells the window manager that a window which is not resizable has a fixed size.

    On X11 the framework writes the fixed size of such a window as its minimum and
    maximum size, but replaces it at once, and again whenever the window is moved
    or repainted after a pause, with hints that carry only its position and size.
    A window manager would then let the user resize the window. While one of these
    exists for a window, every size hint the framework writes for it also carries
    its current size as both minimum and maximum.

    Its window manager hints (_MOTIF_WM_HINTS) offer the functions move,
    minimise and close, and no maximise or resize, each time it is shown; it is
    asked to be mapped once each time it is shown, not twice as the framework
    asks. Elsewhere it does nothing.
*/
class FixedSizeHints
{
public:
    explicit FixedSizeHints (juce::Component& topLevelWindow);
    ~FixedSizeHints();

    /** Marks a button that stays drawn but does nothing (a fixed window's
        maximise button), for a screen reader to tell as not sensitive.
    */
    static void markInert (juce::Component& button);

    /** Whether a component was marked inert. */
    static bool isInert (const juce::Component& component);

private:
    [[maybe_unused]] juce::Component& window;

    JUCE_DECLARE_NON_COPYABLE (FixedSizeHints)
};
