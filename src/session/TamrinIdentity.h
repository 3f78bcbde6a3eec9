#pragma once

#include "bus/BusNames.h"
#include "linux/instance/ProgramIdentity.h"

/** Who this program is to its single instance: the window and tamrinctl take
    the same lock, and a second launch finds the window by these names.
*/
inline const ProgramIdentity& tamrinIdentity()
{
    static const ProgramIdentity identity { "Tamrin Mirovel", "tamrin-mirovel", BusNames::service, BusNames::objectPath, "Vantrel" };
    return identity;
}
