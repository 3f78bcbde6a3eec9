#include "WindowOnTheBus.h"

#if JUCE_LINUX
#include "bus/BusNames.h"

#include <systemd/sd-bus.h>

struct WindowOnTheBus::Connection
{
    ~Connection() { sd_bus_flush_close_unref (bus); }

    sd_bus* bus = nullptr;
};

namespace
{
// A window that answers at all answers at once; a hung one must not hang a script.
constexpr uint64_t callTimeoutMicroseconds = 5 * 1000 * 1000;

/** The error's message, and whether it says that the window is not there (any more). */
juce::String describe (const sd_bus_error& error, int result, bool& gone)
{
    gone = sd_bus_error_has_names (&error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER, SD_BUS_ERROR_NO_REPLY, SD_BUS_ERROR_DISCONNECTED) > 0;

    if (sd_bus_error_is_set (&error))
        return juce::String (juce::CharPointer_UTF8 (error.message != nullptr ? error.message : error.name));

    return juce::String (strerror (-result));
}

/** The window's mode; Stereo Mix, the default, unless it names another. */
bool readMode (const char* word)
{
    auto* mode = AmplifierParameters::findMode (juce::String (juce::CharPointer_UTF8 (word != nullptr ? word : "")));
    return mode != nullptr ? mode->stereoMode : Routing().stereoMode;
}
} // namespace

std::unique_ptr<WindowOnTheBus> WindowOnTheBus::find()
{
    auto connection = std::make_unique<Connection>();

    if (sd_bus_open_user (&connection->bus) < 0)
        return {};

    sd_bus_set_method_call_timeout (connection->bus, callTimeoutMicroseconds);

    sd_bus_message* reply = nullptr;
    int hasOwner = 0;
    auto asked = sd_bus_call_method (connection->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s", BusNames::service);

    if (asked >= 0)
        sd_bus_message_read (reply, "b", &hasOwner);

    sd_bus_message_unref (reply);

    if (hasOwner == 0)
        return {};

    return std::unique_ptr<WindowOnTheBus> (new WindowOnTheBus (std::move (connection)));
}

std::optional<WindowOnTheBus::Values> WindowOnTheBus::read (juce::String& message)
{
    sd_bus_error error {}; // SD_BUS_ERROR_NULL, a C compound literal
    sd_bus_message* reply = nullptr;
    Values values;

    auto result = sd_bus_call_method (connection->bus, BusNames::service, BusNames::objectPath, "org.freedesktop.DBus.Properties", "GetAll", &error, &reply, "s", BusNames::interface);

    if (result < 0)
    {
        message = describe (error, result, gone);
        sd_bus_error_free (&error);
        return {};
    }

    sd_bus_message_enter_container (reply, 'a', "{sv}");

    while (sd_bus_message_enter_container (reply, 'e', "sv") > 0)
    {
        const char* name = nullptr;
        char type = 0;
        const char* contents = nullptr;

        sd_bus_message_read (reply, "s", &name);
        sd_bus_message_peek_type (reply, &type, &contents);
        sd_bus_message_enter_container (reply, 'v', contents);

        auto property = juce::String (name);
        int32_t number = 0;
        const char* text = nullptr;

        if (contents != nullptr && *contents == 'i')
            sd_bus_message_read (reply, "i", &number);
        else if (contents != nullptr && *contents == 's')
            sd_bus_message_read (reply, "s", &text);
        else
            sd_bus_message_skip (reply, contents);

        if (property == "Mode")
            values.routing.stereoMode = readMode (text);
        else if (property == "Port")
            values.port = juce::String (juce::CharPointer_UTF8 (text != nullptr ? text : ""));

        for (auto& level : AmplifierParameters::levels)
            if (property == level.property)
                values.routing.*level.field = number;

        sd_bus_message_exit_container (reply);
        sd_bus_message_exit_container (reply);
    }

    sd_bus_message_unref (reply);
    return values;
}

std::optional<juce::String> WindowOnTheBus::setRouting (bool stereoMode, const juce::Array<int>& levels, juce::String& message)
{
    sd_bus_message* call = nullptr;

    sd_bus_message_new_method_call (connection->bus, &call, BusNames::service, BusNames::objectPath, BusNames::interface, "SetRouting");
    sd_bus_message_append (call, "s", AmplifierParameters::modeOf (stereoMode).word);
    sd_bus_message_open_container (call, 'a', "i");

    for (auto level : levels)
        sd_bus_message_append (call, "i", (int32_t) level);

    sd_bus_message_close_container (call);
    return callForPort (call, message);
}

std::optional<juce::String> WindowOnTheBus::apply (juce::String& message)
{
    sd_bus_message* call = nullptr;
    sd_bus_message_new_method_call (connection->bus, &call, BusNames::service, BusNames::objectPath, BusNames::interface, "Apply");
    return callForPort (call, message);
}

std::optional<juce::String> WindowOnTheBus::callForPort (sd_bus_message* call, juce::String& message)
{
    sd_bus_error error {}; // SD_BUS_ERROR_NULL, a C compound literal
    sd_bus_message* reply = nullptr;

    auto result = sd_bus_call (connection->bus, call, 0, &error, &reply);
    sd_bus_message_unref (call);

    std::optional<juce::String> port;
    const char* name = nullptr;

    if (result >= 0 && sd_bus_message_read (reply, "s", &name) >= 0)
        port = juce::String (juce::CharPointer_UTF8 (name));
    else
        message = describe (error, result, gone);

    sd_bus_message_unref (reply);
    sd_bus_error_free (&error);
    return port;
}

#else

// Elsewhere there is no session bus: the window is never reached this way.
struct WindowOnTheBus::Connection
{
};

std::unique_ptr<WindowOnTheBus> WindowOnTheBus::find() { return {}; }

std::optional<WindowOnTheBus::Values> WindowOnTheBus::read (juce::String&) { return {}; }

std::optional<juce::String> WindowOnTheBus::setRouting (bool, const juce::Array<int>&, juce::String&) { return {}; }

std::optional<juce::String> WindowOnTheBus::apply (juce::String&) { return {}; }

#endif

WindowOnTheBus::WindowOnTheBus (std::unique_ptr<Connection> c)
    : connection (std::move (c))
{
}

WindowOnTheBus::~WindowOnTheBus() = default;
