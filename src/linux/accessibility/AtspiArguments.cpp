// The arguments of the calls sd-bus answers itself, checked whole as the
// other toolkits' bus libraries check them: sd-bus reads what it needs of
// Properties.Get, Set and GetAll and ignores anything after it.

#include "AtspiCalls.h"

#include <cstring>

int AtspiCalls::checkStandardArguments (sd_bus_message* call, void*, sd_bus_error* error)
{
    struct Expected
    {
        const char* interface;
        const char* member;
        const char* signature;
    };

    static constexpr Expected expected[] = {
        { "org.freedesktop.DBus.Properties", "Get", "ss" },
        { "org.freedesktop.DBus.Properties", "Set", "ssv" },
        { "org.freedesktop.DBus.Properties", "GetAll", "s" },
        { "org.freedesktop.DBus.Introspectable", "Introspect", "" },
        { "org.freedesktop.DBus.Peer", "Ping", "" },
        { "org.freedesktop.DBus.Peer", "GetMachineId", "" },
    };

    // Ours only: the connection may carry other objects.
    auto* path = sd_bus_message_get_path (call);

    if (path == nullptr || std::strncmp (path, "/org/a11y/atspi/", 16) != 0)
        return 0;

    for (auto& e : expected)
        if (sd_bus_message_is_method_call (call, e.interface, e.member))
        {
            auto* signature = sd_bus_message_get_signature (call, true);

            if (std::strcmp (signature != nullptr ? signature : "", e.signature) == 0)
                return 0;

            sd_bus_error_setf (error, SD_BUS_ERROR_INVALID_ARGS, "%s.%s takes '%s', not '%s'", e.interface, e.member, e.signature, signature);
            return -EINVAL;
        }

    // Everything else goes on to its handler.
    return 0;
}
