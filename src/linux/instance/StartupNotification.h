#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The desktop's startup notification: a launcher that shows a busy cursor or
    a spinning task button until the program says it has started gives it an
    id in DESKTOP_STARTUP_ID, with the time of the click that launched it.

    The window that opens takes the id for itself, and a second launch hands it
    to the open window; either way the sequence is ended, so that the busy
    cursor stops. On X11 only; elsewhere there is nothing to end.

    The id is kept as the bytes the launcher gave, whatever their encoding:
    the message that ends the sequence must name it byte for byte.
*/
struct StartupNotification
{
    /** DESKTOP_STARTUP_ID, taken out of the environment so that no program
        started from here ends the sequence in its place. Empty without one.
    */
    static std::string takeStartupId();

    /** The X server time of the launch, from the id's "_TIME" suffix; 0 when it has none. */
    static juce::uint32 getTimestamp (const std::string& startupId);

    /** The message that ends the sequence, as the desktop's protocol writes it. */
    static std::string getRemoveMessage (const std::string& startupId);

    /** The id as text that a bus can carry (valid UTF-8): the same where it is
        already, else with each byte that is not replaced by '_', so that its
        _TIME stays readable.
    */
    static juce::String toValidUtf8 (const std::string& startupId);

    /** Names the window the sequence opens (_NET_STARTUP_ID), and the time of
        the launch as its last user time: a window manager that keeps new
        windows from stealing the focus lets this one have it. Call before it
        is shown.
    */
    static void identify (juce::Component& window, const std::string& startupId);

    /** Ends the sequence: the launcher stops its busy cursor. Nothing without an id. */
    static void complete (const std::string& startupId);
};
