#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Framework timers that tick whether or not anything happens, stopped and
    started again from outside. Defined in the translation unit that compiles
    the framework's GUI module (FrameworkTimersHooks.inc), where these timers
    are visible. Linux only: elsewhere they are not defined.
*/
namespace FrameworkTimers
{
/** Whether the window has a paint it has not yet drawn or whose drawing the
    X server has not yet finished.
*/
bool isRepaintPending (juce::ComponentPeer&);

/** Stops the timer that runs at the display's rate to draw a window's pending paints. */
void stopVBlankTimer (juce::ComponentPeer&);

/** Starts it again, at the display's rate, if it is stopped. */
void startVBlankTimer (juce::ComponentPeer&);

/** Stops the top-level windows' focus check, which otherwise looks again
    every 1.7 s for ever; the framework starts it anew at each change of focus.
*/
void stopFocusCheck();

/** Stops the desktop's pointer poll, which asks the X server where the
    pointer is every 100 ms while anything listens to the mouse everywhere (as
    each text editor does, for its clicks), to tell the listeners of moves
    outside the program's windows; the framework starts it anew at each
    pointer event over them.
*/
void stopPointerPoll();
} // namespace FrameworkTimers
