#pragma once

#include "ProgramIdentity.h"

/** What a second launch asks of the open window on the session bus:
    org.freedesktop.Application.Activate, with the launch's startup id, so
    that the window comes to the front and ends the launch's busy cursor.

    The call goes only to the window itself: to the connection that owns the
    window's name and belongs to the process that holds the instance lock,
    not to another program that may hold the name.

    It runs before the event loop does, and whatever the bus does it ends
    within `budget` in all (connecting, the bus's greeting, finding the
    window, the call), or at once when a quit signal arrives.

    Linux only.
*/
struct WindowActivationCall
{
    /** Asks the program's window, in process `windowProcess`, to come to the front. A
        window that has only just started may not have its name yet: the call
        waits for it up to `patience`. A byte on `quitPipe` (the quit signals'
        pipe; -1: none) ends the wait. Ok once the window has answered;
        otherwise why not, as a person reads it. The id must be valid UTF-8.
    */
    static juce::Result activate (const ProgramIdentity& program, int windowProcess, const juce::String& startupId, int quitPipe = -1, juce::RelativeTime patience = juce::RelativeTime::seconds (2), juce::RelativeTime budget = juce::RelativeTime::seconds (5));
};
