#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Brings a window to the user as a launch asks for it: on the current
    workspace, out of its minimised state, raised and given the focus.

    On X11 the window manager is asked as an application asks, with the time
    of the launch (the startup id's), so that a manager that keeps windows
    from stealing the focus lets this request through, as one the user made;
    without a window manager the window is raised and focused directly.
    Elsewhere the framework's own toFront does it.
*/
struct WindowActivation
{
    static void bringToFront (juce::Component& window, juce::uint32 launchTime);
};
