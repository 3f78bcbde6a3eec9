#include "BusConnection.h"

#include "linux/bus/CallerCheck.h"
#include "linux/bus/StandardInterfaces.h"
#include "linux/loop/LoopDescriptor.h"
#include "linux/loop/NextTurn.h"

#include <poll.h>
#include <systemd/sd-bus.h>

struct BusConnection::Slot
{
    ~Slot() { sd_bus_slot_unref (slot); }

    sd_bus_slot* slot = nullptr;
};

namespace
{
juce::String describe (int result)
{
    return juce::String (strerror (-result));
}

// Other events wait while this many messages are handled in one turn of the loop.
constexpr int messagesPerTurn = 64;
} // namespace

std::unique_ptr<BusConnection> BusConnection::toSessionBus (juce::String& whyNot)
{
    sd_bus* bus = nullptr;

    if (auto result = sd_bus_open_user (&bus); result < 0)
    {
        whyNot = "no session bus (" + describe (result) + ")";
        return {};
    }

    return std::unique_ptr<BusConnection> (new BusConnection (bus));
}

std::unique_ptr<BusConnection> BusConnection::toAddress (const juce::String& address, juce::String& whyNot)
{
    sd_bus* bus = nullptr;
    auto result = sd_bus_new (&bus);

    if (result >= 0)
        result = sd_bus_set_address (bus, address.toRawUTF8());

    if (result >= 0)
        result = sd_bus_set_bus_client (bus, 1);

    if (result >= 0)
        result = sd_bus_start (bus);

    if (result < 0)
    {
        sd_bus_unref (bus);
        whyNot = "cannot connect to " + address + " (" + describe (result) + ")";
        return {};
    }

    return std::unique_ptr<BusConnection> (new BusConnection (bus));
}

BusConnection::BusConnection (sd_bus* b)
    : bus (b)
{
    // Every call received passes here before sd-bus dispatches it.
    callers = std::make_unique<CallerCheck> (bus);
    callFilter = std::make_unique<Slot>();
    sd_bus_add_filter (bus, &callFilter->slot, heardCall, this);

    rest = std::make_unique<NextTurn> ([this]
                                       { process(); });
    descriptor = std::make_unique<LoopDescriptor> (
        sd_bus_get_fd (bus),
        [this]
        { process(); },
        0);
    watch();
}

BusConnection::~BusConnection()
{
    rest = nullptr;
    descriptor = nullptr;

    nameRequest = nullptr;
    nameChanges = nullptr;

    // What is queued reaches the bus daemon, which answers for us from now
    // on; a bus that does not take it is not waited for.
    deliverWithinBudget();

    callFilter = nullptr;
    callers = nullptr;
    sd_bus_close (bus);
    sd_bus_unref (bus);
}

void BusConnection::deliverWithinBudget()
{
    // One that never got through has nothing worth sending, and sd-bus would
    // wait for the bus to finish its greeting first.
    if (sd_bus_is_ready (bus) <= 0)
        return;

    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) closingBudgetMs;

    // Written is not delivered: the daemon drops what it has not yet read
    // from a connection that closes. It answers a call of ours only once it
    // has passed on everything we sent before, so its answer is the moment
    // the connection may go. Releasing the name is that call where there is
    // one: the next in the queue for it has it at once.
    auto delivered = false;
    Slot roundTrip;

    auto answered = [] (sd_bus_message*, void* flag, sd_bus_error*) -> int
    {
        *static_cast<bool*> (flag) = true;
        return 0;
    };

    auto asked = wantedName.isNotEmpty()
                     ? sd_bus_call_method_async (bus, &roundTrip.slot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName", answered, &delivered, "s", wantedName.toRawUTF8())
                     : sd_bus_call_method_async (bus, &roundTrip.slot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", answered, &delivered, "");

    for (;;)
    {
        uint64_t queued = 0;

        if (asked >= 0 ? delivered : (sd_bus_get_n_queued_write (bus, &queued) < 0 || queued == 0))
            return;

        auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return;

        auto result = sd_bus_process (bus, nullptr);

        if (result < 0)
            return;

        if (result == 0 && sd_bus_wait (bus, (uint64_t) (deadline - now) * 1000) < 0)
            return;
    }
}

void BusConnection::requestName (const char* name, std::function<void()> onQueued)
{
    wantedName = name;
    onNameQueued = std::move (onQueued);

    // The bus tells its decision, and each later change, to us alone.
    nameChanges = std::make_unique<Slot>();
    sd_bus_add_filter (bus, &nameChanges->slot, heardFromTheBus, this);

    nameRequest = std::make_unique<Slot>();

    auto answered = [] (sd_bus_message* reply, void* userdata, sd_bus_error*) -> int
    {
        auto& self = *static_cast<BusConnection*> (userdata);
        uint32_t answer = 0;

        if (sd_bus_message_is_method_error (reply, nullptr) || sd_bus_message_read (reply, "u", &answer) < 0)
            return 0;

        // 1: now the owner; 2: queued behind another; 4: the owner already.
        if (answer == 1 || answer == 4)
            self.owned = true;

        if (answer == 2 && self.onNameQueued != nullptr)
            self.onNameQueued();

        return 0;
    };

    sd_bus_request_name_async (bus, &nameRequest->slot, name, SD_BUS_NAME_QUEUE, answered, this);
    watch();
}

int BusConnection::heardCall (sd_bus_message* message, void* userdata, sd_bus_error*)
{
    auto& self = *static_cast<BusConnection*> (userdata);

    // Another user's call goes no further; one whose user is not known yet waits.
    if (self.callers != nullptr && self.callers->holdsBack (message))
        return 1;

    return answerStandardInterfaces (message) ? 1 : 0;
}

int BusConnection::heardFromTheBus (sd_bus_message* message, void* userdata, sd_bus_error*)
{
    auto& self = *static_cast<BusConnection*> (userdata);
    auto acquired = sd_bus_message_is_signal (message, "org.freedesktop.DBus", "NameAcquired") > 0;
    auto lost = sd_bus_message_is_signal (message, "org.freedesktop.DBus", "NameLost") > 0;
    const char* name = nullptr;

    if ((acquired || lost) && juce::String (sd_bus_message_get_sender (message)) == "org.freedesktop.DBus" && sd_bus_message_read (message, "s", &name) >= 0 && self.wantedName == name)
    {
        self.owned = acquired;
    }

    return 0;
}

//==============================================================================
BusConnection::Object::Object (const sd_bus_vtable* table, void* data)
    : vtable (table)
    , userdata (data)
{
}

BusConnection::Object::~Object()
{
    sd_bus_slot_unref (unnamedInterface);
    sd_bus_slot_unref (methods);
}

std::unique_ptr<BusConnection::Object> BusConnection::addObject (const char* path, const char* interface, const sd_bus_vtable* vtable, void* userdata)
{
    auto object = std::unique_ptr<Object> (new Object (vtable, userdata));

    sd_bus_add_object_vtable (bus, &object->methods, path, interface, vtable, userdata);
    sd_bus_add_object (bus, &object->unnamedInterface, path, Object::callWithoutInterface, object.get());
    return object;
}

int BusConnection::Object::callWithoutInterface (sd_bus_message* call, void* self, sd_bus_error* error)
{
    // Calls that name their interface are sd-bus's to dispatch.
    if (sd_bus_message_get_interface (call) != nullptr)
        return 0;

    auto& object = *static_cast<Object*> (self);
    auto member = juce::String (sd_bus_message_get_member (call));

    for (auto* entry = object.vtable + 1; entry->type != _SD_BUS_VTABLE_END; ++entry)
    {
        if (entry->type != _SD_BUS_VTABLE_METHOD || member != entry->x.method.member)
            continue;

        if (sd_bus_message_has_signature (call, entry->x.method.signature) <= 0)
            return sd_bus_error_setf (error, SD_BUS_ERROR_INVALID_ARGS, "Invalid arguments '%s' to call %s(), expecting '%s'.", sd_bus_message_get_signature (call, 1), entry->x.method.member, entry->x.method.signature);

        auto result = entry->x.method.handler (call, object.userdata, error);

        // Answered: nothing else may answer it again.
        return result < 0 ? result : 1;
    }

    return 0;
}

//==============================================================================
bool BusConnection::writeQueueIsLong() const
{
    uint64_t queued = 0;
    return sd_bus_get_n_queued_write (bus, &queued) >= 0 && queued >= longWriteQueue;
}

void BusConnection::process()
{
    // A handler that sends comes back here through watch(): this loop goes on instead.
    if (processing)
        return;

    processing = true;
    auto more = false;

    for (int handled = 0;; ++handled)
    {
        // Each call writes what the socket takes and reads at most one message:
        // with the queue long, that one is all until the bus takes more.
        auto result = sd_bus_process (bus, nullptr);

        // The daemon has gone: the program goes on without the bus.
        if (result < 0)
        {
            owned = false;
            break;
        }

        if (result == 0 || writeQueueIsLong())
            break;

        if (handled == messagesPerTurn)
        {
            more = true;
            break;
        }
    }

    processing = false;
    watch();

    if (more)
        rest->trigger();
}

void BusConnection::watch()
{
    if (processing)
        return;

    auto wanted = sd_bus_get_events (bus);
    short events = 0;

    if (wanted >= 0 && sd_bus_is_open (bus) > 0)
    {
        if (writeQueueIsLong())
        {
            // Nothing more is read until the bus has taken some of what waits.
            events = POLLOUT;
        }
        else
        {
            // Neither: messages already read wait in the connection's own queue, which
            // no socket shows. They are handled in the loop's next turn.
            if ((wanted & (POLLIN | POLLOUT)) == 0)
                rest->trigger();

            events = (short) (wanted | POLLIN);
        }
    }

    descriptor->setEvents (events);
}
