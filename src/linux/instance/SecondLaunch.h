#pragma once

#include "ProgramIdentity.h"

#include <string>

/** A launch while the user's window is open: the window comes to the front,
    and this launch ends, with status 0, touching nothing.

    The open window is asked over the session bus, with the launch's startup
    id, so that it also ends the launch's busy cursor. Where that cannot be
    done (no session bus: ssh, a bare console; the window is not on the bus),
    one line on stderr says that a window is already open and why it could
    not be brought forward.

    The launch ends its busy cursor itself in any case, with the id's own
    bytes; the window is given the id as text it can carry on the bus. The
    wait for the window ends within 5 s whatever the bus does, and at once
    on a quit request (a byte on `quitPipe`).
*/
struct SecondLaunch
{
    static void bringTheOpenWindowForward (const ProgramIdentity& program, const std::string& startupId, int quitPipe);
};
