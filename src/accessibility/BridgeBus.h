#pragma once

#include <juce_events/juce_events.h>

#include <cstring>
#include <memory>
#include <poll.h>
#include <systemd/sd-bus.h>

/** The bridge's bus connections, served on the framework's event loop: the
    session bus, where the accessibility bus is announced, and the
    accessibility bus itself, at whatever address the session gives.

    The one place in the bridge that knows how a connection is made and
    served: the rest only sends, and lets the event loop deliver.

    Linux only.
*/
class BridgeBus : private juce::AsyncUpdater
{
public:
    static std::unique_ptr<BridgeBus> toSessionBus (juce::String& whyNot)
    {
        sd_bus* bus = nullptr;

        if (auto result = sd_bus_open_user (&bus); result < 0)
        {
            whyNot = "no session bus (" + juce::String (strerror (-result)) + ")";
            return {};
        }

        return std::unique_ptr<BridgeBus> (new BridgeBus (bus));
    }

    /** Connects without waiting: the address is reached, and the connection
        set up, while the message loop runs.
    */
    static std::unique_ptr<BridgeBus> toAddress (const juce::String& address, juce::String& whyNot)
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
            whyNot = "cannot connect to " + address + " (" + juce::String (strerror (-result)) + ")";
            return {};
        }

        return std::unique_ptr<BridgeBus> (new BridgeBus (bus));
    }

    /** What is queued is handed to the bus daemon, without waiting for it to take it. */
    ~BridgeBus() override
    {
        cancelPendingUpdate();

        if (watchedEvents != 0)
            juce::LinuxEventLoop::unregisterFdCallback (fd);

        sd_bus_flush_close_unref (bus);
    }

    sd_bus* get() const noexcept { return bus; }

    bool isOpen() const { return sd_bus_is_open (bus) > 0; }

    /** Watches the socket for what the connection waits for now; called after
        sending anything outside a callback of the bus.
    */
    void watch()
    {
        if (processing)
            return;

        auto wanted = sd_bus_get_events (bus);
        short events = 0;

        if (wanted >= 0 && isOpen())
        {
            // Messages already read wait in the connection's own queue, which no socket shows.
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

private:
    explicit BridgeBus (sd_bus* b)
        : bus (b)
        , fd (sd_bus_get_fd (b))
    {
        watch();
    }

    void handleAsyncUpdate() override { process(); }

    void process()
    {
        if (processing)
            return;

        processing = true;

        // A callback may close the connection: the loop ends when sd-bus says so.
        while (sd_bus_process (bus, nullptr) > 0)
        {
        }

        processing = false;
        watch();
    }

    sd_bus* bus = nullptr;
    int fd = -1;
    short watchedEvents = 0;
    bool processing = false;

    JUCE_DECLARE_NON_COPYABLE (BridgeBus)
};
