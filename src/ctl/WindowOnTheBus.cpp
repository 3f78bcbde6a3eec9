/*
 * Talks to the open window over the D-Bus session bus with sd-bus. find connects, asks the bus
 * which process owns the window's name, and hands out a WindowOnTheBus only when that is the
 * expected process; read, setRouting and apply then call the window over the same connection. A
 * failed call returns nothing, fills the message and sets gone or timedOut, by which the commands
 * choose between the settings file and giving up. On systems other than Linux, find yields no
 * window.
 */
#include "WindowOnTheBus.h"

#if JUCE_LINUX
#include "bus/BusNames.h"

#include <systemd/sd-bus.h>

// Owns the bus connection and the moment by which everything on it must be done. The deadline is
// set once and not renewed between calls: with 5000 ms given and 1200 used by find, the calls
// after it share 3800.
struct WindowOnTheBus::Connection
{
    // What was sent has left already; a stalled bus must not hold up the end.
    ~Connection() { sd_bus_close_unref (bus); }

    /** What is left of the time given, in microseconds; 0 once it is over. */
    uint64_t timeLeft() const
    {
        auto now = juce::Time::getMillisecondCounter();
        return now < deadline ? (uint64_t) (deadline - now) * 1000 : 0;
    }

    /** A call answered within the time left; -ETIMEDOUT when it is not. */
    int call (sd_bus_message* message, sd_bus_error* error, sd_bus_message** reply) const
    {
        // A timeout of 0 would make sd_bus_call use its default wait, so a spent deadline is
        // answered here without calling.
        auto left = timeLeft();
        return left > 0 ? sd_bus_call (bus, message, left, error, reply) : -ETIMEDOUT;
    }

    sd_bus* bus = nullptr;
    juce::uint32 deadline = 0;
};

namespace
{
/** The error's message, and whether it says that the window is not there (any
    more) or that it did not answer in time.
*/
juce::String describe (const sd_bus_error& error, int result, bool& gone, bool& timedOut)
{
    // A timeout is told apart first, so that it never counts as gone: once the window has gone the
    // commands turn to the settings file, but a late window may still take the change.
    timedOut = result == -ETIMEDOUT;
    gone = ! timedOut && sd_bus_error_has_names (&error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER, SD_BUS_ERROR_NO_REPLY, SD_BUS_ERROR_DISCONNECTED) > 0;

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

WindowOnTheBus::Search WindowOnTheBus::find (int windowsProcess, int timeoutMs)
{
    Search search;
    auto connection = std::make_unique<Connection>();
    connection->deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    if (sd_bus_open_user (&connection->bus) < 0)
        return search;

    // Connecting and the bus's greeting come first, in the same time.
    while (sd_bus_is_ready (connection->bus) <= 0)
    {
        // Above 0 means a step was done and more may be ready, so it is tried again at once; 0
        // means there is nothing to do for now, and the wait below is bounded by the time left.
        auto processed = sd_bus_process (connection->bus, nullptr);

        if (processed < 0)
            return search;

        if (processed > 0)
            continue;

        if (auto left = connection->timeLeft(); left == 0 || sd_bus_wait (connection->bus, left) < 0)
        {
            search.outcome = Search::Outcome::busDidNotAnswer;
            return search;
        }
    }

    sd_bus_message *question = nullptr, *reply = nullptr;
    sd_bus_error error {}; // SD_BUS_ERROR_NULL, a C compound literal
    uint32_t owner = 0;

    sd_bus_message_new_method_call (connection->bus, &question, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    sd_bus_message_append (question, "s", BusNames::service);
    auto asked = connection->call (question, &error, &reply);

    if (asked >= 0)
        sd_bus_message_read (reply, "u", &owner);

    sd_bus_message_unref (question);
    sd_bus_message_unref (reply);
    sd_bus_error_free (&error);

    if (asked == -ETIMEDOUT)
        search.outcome = Search::Outcome::busDidNotAnswer;
    else if (owner == 0)
        search.outcome = Search::Outcome::notOnTheBus;
    else if ((int) owner != windowsProcess)
    {
        // Owning the name is not enough: if process 4120 holds the lock and the bus reports 5000,
        // no window is returned and 5000 is passed on for the message.
        search.outcome = Search::Outcome::nameHeldByAnother;
        search.nameOwner = (int) owner;
    }
    else
    {
        search.outcome = Search::Outcome::found;
        search.window.reset (new WindowOnTheBus (std::move (connection)));
    }

    return search;
}

std::optional<WindowOnTheBus::Values> WindowOnTheBus::read (juce::String& message)
{
    sd_bus_error error {}; // SD_BUS_ERROR_NULL, a C compound literal
    sd_bus_message* reply = nullptr;
    Values values;

    sd_bus_message* question = nullptr;
    sd_bus_message_new_method_call (connection->bus, &question, BusNames::service, BusNames::objectPath, "org.freedesktop.DBus.Properties", "GetAll");
    sd_bus_message_append (question, "s", BusNames::interface);
    auto result = connection->call (question, &error, &reply);
    sd_bus_message_unref (question);

    if (result < 0)
    {
        message = describe (error, result, gone, timedOut);
        sd_bus_error_free (&error);
        return {};
    }

    sd_bus_message_enter_container (reply, 'a', "{sv}");

    // The reply is an array of name and variant pairs, and entering returns 0 at its end.
    // Properties that do not appear keep the defaults of Values.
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

        // Whatever its type, the value must be read or skipped: a container cannot be left while
        // contents remain.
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
    // The levels follow the mode as an array of their own: 3 and 5 go out as [3, 5], and no levels
    // as an empty array.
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

// Sends the call, which it also releases, and returns the port name the window answers with. An
// empty name is an answer too, meaning that no port is open; no value at all means failure, with
// the reason in message.
std::optional<juce::String> WindowOnTheBus::callForPort (sd_bus_message* call, juce::String& message)
{
    sd_bus_error error {}; // SD_BUS_ERROR_NULL, a C compound literal
    sd_bus_message* reply = nullptr;

    auto result = connection->call (call, &error, &reply);
    sd_bus_message_unref (call);

    std::optional<juce::String> port;
    const char* name = nullptr;

    // name points into the reply, so it is copied before the reply is released.
    if (result >= 0 && sd_bus_message_read (reply, "s", &name) >= 0)
        port = juce::String (juce::CharPointer_UTF8 (name));
    else
        message = describe (error, result, gone, timedOut);

    sd_bus_message_unref (reply);
    sd_bus_error_free (&error);
    return port;
}

#else

// Elsewhere there is no session bus: the window is never reached this way.
struct WindowOnTheBus::Connection
{
};

// No window comes out of find here, so the three methods below have no object to be called on.
WindowOnTheBus::Search WindowOnTheBus::find (int, int) { return {}; }

std::optional<WindowOnTheBus::Values> WindowOnTheBus::read (juce::String&) { return {}; }

std::optional<juce::String> WindowOnTheBus::setRouting (bool, const juce::Array<int>&, juce::String&) { return {}; }

std::optional<juce::String> WindowOnTheBus::apply (juce::String&) { return {}; }

#endif

WindowOnTheBus::WindowOnTheBus (std::unique_ptr<Connection> c)
    : connection (std::move (c))
{
}

// Defaulted here, where Connection is complete: unique_ptr needs the full type to delete it.
WindowOnTheBus::~WindowOnTheBus() = default;
