#include "WindowActivationCall.h"

#include "bus/BusNames.h"

#include <systemd/sd-bus.h>

namespace
{
// A window that answers at all answers at once; a hung one must not hang the launch.
constexpr uint64_t callTimeoutMicroseconds = 5 * 1000 * 1000;

struct Bus
{
    ~Bus() { sd_bus_flush_close_unref (bus); }

    sd_bus* bus = nullptr;
};

juce::String describe (const sd_bus_error& error, int result)
{
    if (sd_bus_error_is_set (&error))
        return juce::String (juce::CharPointer_UTF8 (error.message != nullptr ? error.message : error.name));

    return juce::String (strerror (-result));
}

/** The unique name of the connection that owns the window's name, and its process; empty and 0 when none does. */
juce::String findOwner (sd_bus* bus, int& process)
{
    sd_bus_message* reply = nullptr;
    const char* owner = nullptr;
    juce::String unique;
    uint32_t pid = 0;

    process = 0;

    if (sd_bus_call_method (bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner", nullptr, &reply, "s", BusNames::service) >= 0 && sd_bus_message_read (reply, "s", &owner) >= 0)
        unique = owner;

    reply = sd_bus_message_unref (reply);

    if (unique.isNotEmpty() && sd_bus_call_method (bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID", nullptr, &reply, "s", unique.toRawUTF8()) >= 0 && sd_bus_message_read (reply, "u", &pid) >= 0)
        process = (int) pid;

    sd_bus_message_unref (reply);
    return unique;
}

juce::Result callActivate (sd_bus* bus, const juce::String& owner, const juce::String& startupId)
{
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error {}; // SD_BUS_ERROR_NULL, a C compound literal

    sd_bus_message_new_method_call (bus, &call, owner.toRawUTF8(), BusNames::objectPath, BusNames::applicationInterface, "Activate");
    sd_bus_message_open_container (call, 'a', "{sv}");

    if (startupId.isNotEmpty())
        sd_bus_message_append (call, "{sv}", "desktop-startup-id", "s", startupId.toRawUTF8());

    sd_bus_message_close_container (call);

    auto result = sd_bus_call (bus, call, 0, &error, &reply);
    auto answered = result >= 0 ? juce::Result::ok() : juce::Result::fail ("the window did not answer: " + describe (error, result));

    sd_bus_message_unref (call);
    sd_bus_message_unref (reply);
    sd_bus_error_free (&error);
    return answered;
}
} // namespace

juce::Result WindowActivationCall::activate (int windowProcess, const juce::String& startupId, juce::RelativeTime patience)
{
    if (windowProcess <= 0)
        return juce::Result::fail ("which process holds the window's instance lock is not known");

    Bus connection;

    // No medium: no address to find one at (neither DBUS_SESSION_BUS_ADDRESS nor $XDG_RUNTIME_DIR/bus).
    if (auto result = sd_bus_open_user (&connection.bus); result < 0)
        return juce::Result::fail (result == -ENOMEDIUM ? juce::String ("there is no session bus")
                                                        : "there is no session bus (" + juce::String (strerror (-result)) + ")");

    auto* bus = connection.bus;
    sd_bus_set_method_call_timeout (bus, callTimeoutMicroseconds);

    // Told of every new owner of the name from here on, so that none slips past between two looks.
    auto rule = juce::String ("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") + BusNames::service + "'";
    sd_bus_add_match (
        bus,
        nullptr,
        rule.toRawUTF8(),
        [] (sd_bus_message*, void*, sd_bus_error*)
        { return 0; },
        nullptr);

    auto deadline = juce::Time::getCurrentTime() + patience;

    for (;;)
    {
        int ownerProcess = 0;
        auto owner = findOwner (bus, ownerProcess);

        if (owner.isNotEmpty() && ownerProcess == windowProcess)
            return callActivate (bus, owner, startupId);

        auto left = deadline - juce::Time::getCurrentTime();

        if (left.inMilliseconds() <= 0)
        {
            if (owner.isEmpty())
                return juce::Result::fail ("it is not on the session bus");

            return juce::Result::fail (juce::String (BusNames::service) + " on the session bus belongs to process " + juce::String (ownerProcess) + ", not to the window's, " + juce::String (windowProcess));
        }

        sd_bus_wait (bus, (uint64_t) left.inMilliseconds() * 1000);

        while (sd_bus_process (bus, nullptr) > 0)
        {
        }
    }
}
