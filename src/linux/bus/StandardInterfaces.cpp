/*
 * Compares a received method call with a table of members, interfaces and signatures, taking the
 * first row that fits. A wrong signature, or an empty interface name in a Properties call, is
 * answered with an error at once. A call that passes goes on to sd-bus, except a Peer call without
 * an interface field, which gets its reply here. The signature is checked before any argument is
 * read, and the read position is put back afterwards.
 */
#include "StandardInterfaces.h"

#include <systemd/sd-id128.h>

#include <cstring>

namespace
{
constexpr const char* properties = "org.freedesktop.DBus.Properties";
constexpr const char* peer = "org.freedesktop.DBus.Peer";
constexpr const char* introspectable = "org.freedesktop.DBus.Introspectable";

struct Method
{
    const char* interface;
    const char* member;
    const char* signature;
};

const Method methods[] = {
    { properties, "Get", "ss" },
    { properties, "Set", "ssv" },
    { properties, "GetAll", "s" },
    { peer, "Ping", "" },
    { peer, "GetMachineId", "" },
    { introspectable, "Introspect", "" },
};

bool answered (int result)
{
    // A reply that could not be made leaves the call to sd-bus, which answers it somehow.
    return result >= 0;
}

int answerPeer (sd_bus_message* call, const char* member)
{
    if (std::strcmp (member, "Ping") == 0)
        return sd_bus_reply_method_return (call, "");

    sd_id128_t machine;

    if (auto result = sd_id128_get_machine (&machine); result < 0)
        return sd_bus_reply_method_errorf (call, SD_BUS_ERROR_FAILED, "The machine has no id");

    char text[SD_ID128_STRING_MAX];
    return sd_bus_reply_method_return (call, "s", sd_id128_to_string (machine, text));
}

// Relies on the signature check made before it: "ss", "ssv" and "s" all begin with the interface
// name, so one string can be read from any of them.
bool namesTheEmptyInterface (sd_bus_message* call)
{
    const char* interface = nullptr;
    auto empty = sd_bus_message_read (call, "s", &interface) >= 0 && interface != nullptr && *interface == 0;

    // sd-bus reads the call again from its start.
    sd_bus_message_rewind (call, 1);
    return empty;
}
} // namespace

bool answerStandardInterfaces (sd_bus_message* call)
{
    if (sd_bus_message_is_method_call (call, nullptr, nullptr) <= 0)
        return false;

    auto* interface = sd_bus_message_get_interface (call);
    auto* member = sd_bus_message_get_member (call);

    if (member == nullptr)
        return false;

    for (auto& method : methods)
    {
        if (std::strcmp (member, method.member) != 0)
            continue;

        // Without an interface, Properties' names may be an object's own methods: only Peer's are taken.
        auto named = interface != nullptr && std::strcmp (interface, method.interface) == 0;
        // The second test compares addresses, not text, which holds because the table's rows are
        // built from these same constants; a row with a literal of its own might not match.
        auto unnamedPeer = interface == nullptr && method.interface == peer;

        if (! named && ! unnamedPeer)
            continue;

        if (sd_bus_message_has_signature (call, method.signature) <= 0)
            return answered (sd_bus_reply_method_errorf (call, SD_BUS_ERROR_INVALID_ARGS, "Invalid arguments '%s' to call %s.%s(), expecting '%s'.", sd_bus_message_get_signature (call, 1), method.interface, method.member, method.signature));

        if (method.interface == properties && namesTheEmptyInterface (call))
            return answered (sd_bus_reply_method_errorf (call, SD_BUS_ERROR_INVALID_ARGS, "No such interface \"\""));

        if (unnamedPeer)
            return answered (answerPeer (call, member));

        // Well formed and naming its interface: sd-bus dispatches it.
        return false;
    }

    return false;
}
