#include "SessionBus.h"

#include <juce_events/juce_events.h>

#include <poll.h>
#include <systemd/sd-bus.h>

struct SessionBus::Slot
{
    ~Slot() { sd_bus_slot_unref (slot); }

    sd_bus_slot* slot = nullptr;
};

std::unique_ptr<SessionBus> SessionBus::connect (juce::String& whyNot)
{
    sd_bus* bus = nullptr;

    if (auto result = sd_bus_open_user (&bus); result < 0)
    {
        whyNot = "no session bus (" + juce::String (strerror (-result)) + ")";
        return {};
    }

    return std::unique_ptr<SessionBus> (new SessionBus (bus));
}

SessionBus::SessionBus (sd_bus* b)
    : bus (b)
    , fd (sd_bus_get_fd (b))
{
    watch();
}

SessionBus::~SessionBus()
{
    cancelPendingUpdate();

    if (watchedEvents != 0)
        juce::LinuxEventLoop::unregisterFdCallback (fd);

    nameRequest = nullptr;

    // What is queued reaches the bus daemon, which answers for us from now on.
    sd_bus_flush_close_unref (bus);
}

void SessionBus::requestName (const char* name)
{
    nameRequest = std::make_unique<Slot>();

    auto granted = [] (sd_bus_message* reply, void* userdata, sd_bus_error*) -> int
    {
        uint32_t answer = 0;

        // 1: now the owner; 4: the owner already.
        if (! sd_bus_message_is_method_error (reply, nullptr) && sd_bus_message_read (reply, "u", &answer) >= 0)
            static_cast<SessionBus*> (userdata)->owned = answer == 1 || answer == 4;

        return 0;
    };

    sd_bus_request_name_async (bus, &nameRequest->slot, name, 0, granted, this);
    watch();
}

void SessionBus::process()
{
    // A handler that sends comes back here through watch(): this loop goes on instead.
    if (processing)
        return;

    processing = true;

    for (;;)
    {
        auto result = sd_bus_process (bus, nullptr);

        // The daemon has gone: the program goes on without the bus.
        if (result < 0)
        {
            owned = false;
            break;
        }

        if (result == 0)
            break;
    }

    processing = false;
    watch();
}

void SessionBus::handleAsyncUpdate()
{
    process();
}

void SessionBus::watch()
{
    if (processing)
        return;

    auto wanted = sd_bus_get_events (bus);
    short events = 0;

    if (wanted >= 0 && sd_bus_is_open (bus) > 0)
    {
        // Neither: messages already read wait in the connection's own queue, which
        // no socket shows. They are handled as soon as the message loop runs.
        if ((wanted & (POLLIN | POLLOUT)) == 0)
            triggerAsyncUpdate();

        events = (short) (wanted | POLLIN);
    }

    if (events == watchedEvents)
        return;

    if (watchedEvents != 0)
        juce::LinuxEventLoop::unregisterFdCallback (fd);

    watchedEvents = events;

    if (events != 0)
        juce::LinuxEventLoop::registerFdCallback (
            fd,
            [this] (int)
            { process(); },
            events);
}
