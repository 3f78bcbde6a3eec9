/*
 * Finds the session bus connection that belongs to one given process, then calls that connection
 * to read the routing, change it or have it sent. find() opens the bus, asks who owns the name and
 * which process that owner is, and makes a WindowOnTheBus when the process matches. read(),
 * setRouting() and apply() build a message with newCall() and hand it to call(), which releases it
 * and notes in `failure` and `written` how it ended. The Connection holds the bus, the BusWait
 * with its deadline and the unique name called. Without JUCE_LINUX the methods give empty or false
 * results.
 */
#include "WindowOnTheBus.h"

#if JUCE_LINUX
#include "bus/BusNames.h"
#include "linux/bus/BusWait.h"

struct WindowOnTheBus::Connection
{
    // What was sent has left already; a stalled bus must not hold up the end.
    ~Connection()
    {
        // The wait goes first: it was built on the bus pointer that the next line gives up.
        wait = nullptr;
        sd_bus_close_unref (bus);
    }

    sd_bus* bus = nullptr;
    std::unique_ptr<BusWait> wait;
    juce::String window; // the unique name of the window's connection
};

namespace
{
using Ending = BusCall::Reply::Ending;

/** The window's mode; Stereo Mix, the default, unless it names another. */
bool readMode (const char* word)
{
    // read() passes null when the property's value was not a string; that is looked up as an empty
    // word.
    auto* mode = AmplifierParameters::findMode (juce::String (juce::CharPointer_UTF8 (word != nullptr ? word : "")));
    return mode != nullptr ? mode->stereoMode : Routing().stereoMode;
}

/** A question to the bus about a name: the reply, or how it ended. */
BusCall::Reply askTheBus (WindowOnTheBus::Search& search, sd_bus* bus, BusWait& wait, const char* member, const char* name)
{
    sd_bus_message* question = nullptr;
    sd_bus_message_new_method_call (bus, &question, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", member);
    sd_bus_message_append (question, "s", name);
    auto reply = wait.call (question);
    // The question is this function's own reference, dropped here whatever the ending was.
    sd_bus_message_unref (question);

    using Outcome = WindowOnTheBus::Search::Outcome;

    if (reply.ending == Ending::busFailed)
    {
        search.outcome = Outcome::busFailed;
        search.why = reply.why;
    }
    else if (! reply.wasAnswered() && reply.ending != Ending::noSuchPeer)
    {
        // Not reached for noSuchPeer: that ending leaves the outcome at its default, notOnTheBus,
        // which tells a name without an owner from a bus that stayed silent.
        search.outcome = Outcome::busDidNotAnswer;
    }

    return reply;
}
} // namespace

WindowOnTheBus::Search WindowOnTheBus::find (int windowsProcess, juce::uint32 deadline)
{
    Search search;
    auto connection = std::make_unique<Connection>();
    juce::String noBus;

    if (connection->bus = BusWait::openSessionBus (noBus); connection->bus == nullptr)
        return search;

    connection->wait = std::make_unique<BusWait> (connection->bus, deadline);
    auto& wait = *connection->wait;

    // The owner's unique name first, then that connection's process: a name
    // that changes hands meanwhile is not mistaken for the window's.
    const char* owner = nullptr;
    auto named = askTheBus (search, connection->bus, wait, "GetNameOwner", BusNames::service);

    // The string read stays in the reply's memory, so `named` has to outlive the uses of `owner`
    // below. A reply that cannot be read leaves the outcome at notOnTheBus.
    if (! named.wasAnswered() || sd_bus_message_read (named.message.get(), "s", &owner) < 0)
        return search;

    uint32_t process = 0;
    auto checked = askTheBus (search, connection->bus, wait, "GetConnectionUnixProcessID", owner);

    if (! checked.wasAnswered() || sd_bus_message_read (checked.message.get(), "u", &process) < 0)
        return search;

    // With windowsProcess 4200 and an owner in process 4321, the search ends without a window and
    // with nameOwner 4321.
    if ((int) process != windowsProcess)
    {
        search.outcome = Search::Outcome::nameHeldByAnother;
        search.nameOwner = (int) process;
        return search;
    }

    connection->window = juce::String (juce::CharPointer_UTF8 (owner));
    search.outcome = Search::Outcome::found;
    // The constructor is private, so std::make_unique could not call it.
    search.window.reset (new WindowOnTheBus (std::move (connection)));
    return search;
}

bool WindowOnTheBus::busAnswered() const
{
    return connection->wait->busAnswered();
}

// Takes over the caller's reference to the message, which must not be used afterwards. `written`,
// `why` and `failure` are overwritten on success too, so they tell of the latest call alone.
std::shared_ptr<sd_bus_message> WindowOnTheBus::call (sd_bus_message* message, juce::String& why)
{
    auto reply = connection->wait->call (message);
    sd_bus_message_unref (message);

    written = reply.written;
    why = reply.why;

    switch (reply.ending)
    {
        case Ending::answered:
            failure = Failure::none;
            return reply.message;
        case Ending::noSuchPeer:
            // An unknown service means the unique name had left the bus; another error name with
            // this ending counts as a refusal.
            failure = reply.errorName == SD_BUS_ERROR_SERVICE_UNKNOWN ? Failure::gone : Failure::refused;
            break;
        case Ending::peerLeft:
            failure = Failure::windowLeft;
            break;
        case Ending::noAnswer:
        case Ending::interrupted:
            failure = Failure::noAnswer;
            break;
        case Ending::busFailed:
            failure = Failure::busFailed;
            break;
        case Ending::refused:
            failure = Failure::refused;
            break;
    }

    return {};
}

sd_bus_message* WindowOnTheBus::newCall (const char* interface, const char* member)
{
    sd_bus_message* call = nullptr;
    sd_bus_message_new_method_call (connection->bus, &call, connection->window.toRawUTF8(), BusNames::objectPath, interface, member);
    return call;
}

std::optional<WindowOnTheBus::Values> WindowOnTheBus::read (juce::String& message)
{
    auto* question = newCall ("org.freedesktop.DBus.Properties", "GetAll");
    sd_bus_message_append (question, "s", BusNames::interface);
    auto answer = call (question, message);

    if (answer == nullptr)
        return {};

    auto* reply = answer.get();
    Values values;
    sd_bus_message_enter_container (reply, 'a', "{sv}");

    // The result is 0 after the last entry and negative on an error, and both end the loop; values
    // not met by then keep their defaults.
    while (sd_bus_message_enter_container (reply, 'e', "sv") > 0)
    {
        const char* name = nullptr;
        char type = 0;
        const char* contents = nullptr;

        sd_bus_message_read (reply, "s", &name);
        // The variant's own signature is needed to enter it, and it decides below how the value is
        // read.
        sd_bus_message_peek_type (reply, &type, &contents);
        sd_bus_message_enter_container (reply, 'v', contents);

        auto property = juce::String (name);
        // These stay 0 and null when the value has another type, so a level sent as a string ends
        // up as 0.
        int32_t number = 0;
        const char* text = nullptr;

        if (contents != nullptr && *contents == 'i')
            sd_bus_message_read (reply, "i", &number);
        else if (contents != nullptr && *contents == 's')
            sd_bus_message_read (reply, "s", &text);
        else
            sd_bus_message_skip (reply, contents);

        if (property == AmplifierParameters::modeProperty)
            values.routing.stereoMode = readMode (text);
        else if (property == AmplifierParameters::portProperty)
            values.port = juce::String (juce::CharPointer_UTF8 (text != nullptr ? text : ""));

        for (auto& level : AmplifierParameters::levels)
            if (property == level.property)
                values.routing.*level.field = number;

        // Leaves the variant, then the entry around it; without both, the next entry could not be
        // entered.
        sd_bus_message_exit_container (reply);
        sd_bus_message_exit_container (reply);
    }

    return values;
}

// Sends the mode's word and an array of integers. With no levels the array is still there, but
// empty.
std::optional<juce::String> WindowOnTheBus::setRouting (bool stereoMode, const juce::Array<int>& levels, juce::String& message)
{
    auto* call = newCall (BusNames::interface, AmplifierParameters::setRoutingCall);
    sd_bus_message_append (call, "s", AmplifierParameters::modeOf (stereoMode).word);
    sd_bus_message_open_container (call, 'a', "i");

    for (auto level : levels)
        sd_bus_message_append (call, "i", (int32_t) level);

    sd_bus_message_close_container (call);
    return callForPort (call, message);
}

std::optional<juce::String> WindowOnTheBus::apply (juce::String& message)
{
    return callForPort (newCall (BusNames::interface, AmplifierParameters::applyCall), message);
}

std::optional<juce::String> WindowOnTheBus::callForPort (sd_bus_message* message, juce::String& why)
{
    auto reply = call (message, why);
    const char* name = nullptr;

    if (reply == nullptr)
        return {};

    if (sd_bus_message_read (reply.get(), "s", &name) < 0)
    {
        // call() had set `failure` to none, since a reply did come; one without a leading string
        // is turned into a refusal here.
        failure = Failure::refused;
        why = "its answer is not a port's name";
        return {};
    }

    // Copies the name while `reply` still keeps its memory alive.
    return juce::String (juce::CharPointer_UTF8 (name));
}

#else

// Elsewhere there is no session bus: the window is never reached this way.
struct WindowOnTheBus::Connection
{
};

WindowOnTheBus::Search WindowOnTheBus::find (int, juce::uint32) { return {}; }

bool WindowOnTheBus::busAnswered() const { return false; }

std::optional<WindowOnTheBus::Values> WindowOnTheBus::read (juce::String&) { return {}; }

std::optional<juce::String> WindowOnTheBus::setRouting (bool, const juce::Array<int>&, juce::String&) { return {}; }

std::optional<juce::String> WindowOnTheBus::apply (juce::String&) { return {}; }

#endif

WindowOnTheBus::WindowOnTheBus (std::unique_ptr<Connection> c)
    : connection (std::move (c))
{
}

// Defined here, where Connection is a complete type, as the unique_ptr needs for deleting it; the
// header merely declares it.
WindowOnTheBus::~WindowOnTheBus() = default;
