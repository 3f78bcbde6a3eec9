#include "CallerCheck.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

namespace
{
constexpr const char* driver = "org.freedesktop.DBus";

void refuse (sd_bus_message* call, const char* why)
{
    if (sd_bus_message_get_expect_reply (call) > 0)
        sd_bus_reply_method_errorf (call, SD_BUS_ERROR_ACCESS_DENIED, "%s", why);
}

// Named as the application names itself; a program without one is "this program".
juce::String anotherUser()
{
    auto* application = juce::JUCEApplicationBase::getInstance();
    return "Only the user who runs " + (application != nullptr ? application->getApplicationName() : juce::String ("this program")) + " may call it";
}
} // namespace

struct CallerCheck::Caller
{
    Caller (CallerCheck& c, const std::string& n)
        : check (c)
        , name (n)
    {
    }

    ~Caller()
    {
        sd_bus_slot_unref (query);

        for (auto* call : waiting)
            sd_bus_message_unref (call);
    }

    CallerCheck& check;
    const std::string name;

    enum class State
    {
        asking,
        admitted,
        refused
    };

    State state = State::asking;
    sd_bus_slot* query = nullptr;

    // Calls in the order they came; the first is back in the connection's
    // queue while `passing`, and the others wait behind it.
    std::deque<sd_bus_message*> waiting;
    bool passing = false;
};

CallerCheck::CallerCheck (sd_bus* b)
    : bus (b)
    , ownUser (geteuid())
{
}

CallerCheck::~CallerCheck()
{
    callers.clear();
    sd_bus_slot_unref (departures);
}

bool CallerCheck::holdsBack (sd_bus_message* message)
{
    if (sd_bus_message_is_method_call (message, nullptr, nullptr) <= 0)
        return false;

    // A connection to a peer rather than a bus names no sender: the peer was let in when it connected.
    auto* sender = sd_bus_message_get_sender (message);

    if (sender == nullptr || std::string (sender) == driver)
        return false;

    auto& caller = callerNamed (sender);

    if (caller.passing && caller.waiting.front() == message)
    {
        caller.waiting.pop_front();
        sd_bus_message_unref (message);
        caller.passing = false;

        // The next goes behind this one, which sd-bus dispatches now.
        letNextThrough (caller);
        return false;
    }

    if (caller.state == Caller::State::refused)
    {
        refuse (message, anotherUser().toRawUTF8());
        return true;
    }

    if (caller.state == Caller::State::admitted && caller.waiting.empty())
        return false;

    if (caller.waiting.size() >= mostHeldBack)
    {
        if (sd_bus_message_get_expect_reply (message) > 0)
            sd_bus_reply_method_errorf (message, SD_BUS_ERROR_LIMITS_EXCEEDED, "Too many calls before the caller's user is known");

        return true;
    }

    caller.waiting.push_back (sd_bus_message_ref (message));
    return true;
}

CallerCheck::Caller& CallerCheck::callerNamed (const std::string& name)
{
    if (auto found = callers.find (name); found != callers.end())
        return *found->second;

    auto& caller = *(callers[name] = std::unique_ptr<Caller> (new Caller (*this, name)));
    ask (caller);
    return caller;
}

void CallerCheck::ask (Caller& caller)
{
    // Sent before the question, so that a caller that leaves after it is heard of.
    if (departures == nullptr)
        sd_bus_match_signal_async (bus, &departures, driver, "/org/freedesktop/DBus", driver, "NameOwnerChanged", ownerChanged, nullptr, this);

    sd_bus_message* question = nullptr;
    auto result = sd_bus_message_new_method_call (bus, &question, driver, "/org/freedesktop/DBus", driver, "GetConnectionUnixUser");

    if (result >= 0)
        result = sd_bus_message_append (question, "s", caller.name.c_str());

    if (result >= 0)
        result = sd_bus_call_async (bus, &caller.query, question, userNamed, &caller, askingBudgetUs);

    sd_bus_message_unref (question);

    // Not asked, not known: its calls are refused as they come, and the next caller asks again.
    if (result < 0)
        caller.state = Caller::State::refused;
}

int CallerCheck::userNamed (sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto& caller = *static_cast<Caller*> (userdata);
    auto& self = caller.check;
    uint32_t user = 0;

    caller.query = sd_bus_slot_unref (caller.query);

    if (sd_bus_message_is_method_error (reply, nullptr) || sd_bus_message_read (reply, "u", &user) < 0)
    {
        // Gone, or the bus too slow to say: what waits is refused, and a later call asks again.
        for (auto* call : caller.waiting)
            refuse (call, "The caller's user could not be learnt from the bus");

        self.forget (caller.name);
        return 0;
    }

    self.answer (caller, user == (uint32_t) self.ownUser);
    return 0;
}

void CallerCheck::answer (Caller& caller, bool admitted)
{
    caller.state = admitted ? Caller::State::admitted : Caller::State::refused;

    if (admitted)
    {
        letNextThrough (caller);
        return;
    }

    for (auto* call : caller.waiting)
    {
        refuse (call, anotherUser().toRawUTF8());
        sd_bus_message_unref (call);
    }

    caller.waiting.clear();
}

void CallerCheck::letNextThrough (Caller& caller)
{
    // One at a time, so that calls that came later, and were read meanwhile, stay behind.
    while (! caller.waiting.empty())
    {
        if (sd_bus_enqueue_for_read (bus, caller.waiting.front()) >= 0)
        {
            caller.passing = true;
            return;
        }

        if (sd_bus_message_get_expect_reply (caller.waiting.front()) > 0)
            sd_bus_reply_method_errorf (caller.waiting.front(), SD_BUS_ERROR_NO_MEMORY, "The call could not be handled");

        sd_bus_message_unref (caller.waiting.front());
        caller.waiting.pop_front();
    }
}

// By value: the name may be the caller's own, which goes with it.
void CallerCheck::forget (std::string name)
{
    callers.erase (name);
}

int CallerCheck::ownerChanged (sd_bus_message* signal, void* userdata, sd_bus_error*)
{
    auto& self = *static_cast<CallerCheck*> (userdata);
    const char *name = nullptr, *before = nullptr, *now = nullptr;

    if (sd_bus_message_read (signal, "sss", &name, &before, &now) >= 0 && name != nullptr && name[0] == ':' && (now == nullptr || now[0] == 0))
        self.forget (name);

    return 0;
}
