#pragma once

#include <systemd/sd-bus.h>

/** The standard interfaces every object answers (Properties' Get, Set and
    GetAll, Peer's Ping and GetMachineId) held to their whole signature, as
    desktop applications hold them: sd-bus itself reads what it needs and
    lets the rest through, so that a Set with an argument too many would be
    applied. A wrong signature gets InvalidArgs, a Properties call that names
    the empty interface too, as no object has one of that name. Peer's
    methods answer also without an interface field, as D-Bus dispatches a
    call that names none to the method of that name.

    For the connection's filter: true when the message has been answered
    here; anything else is left to sd-bus's own dispatch.

    Linux only.
*/
bool answerStandardInterfaces (sd_bus_message*);
