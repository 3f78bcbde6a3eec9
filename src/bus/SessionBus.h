#pragma once

#include <juce_events/juce_events.h>

#include <memory>

struct sd_bus;

/** A connection to the user's session bus, served on the framework's event
    loop: its socket is one more file descriptor there, so nothing runs while
    nothing arrives, and nothing ever waits for a peer.

    Linux only.
*/
class SessionBus : private juce::AsyncUpdater
{
public:
    /** Connects to the session bus (DBUS_SESSION_BUS_ADDRESS, else
        $XDG_RUNTIME_DIR/bus); null where there is none (an ssh login, a bare
        console), with the reason in `whyNot`.
    */
    static std::unique_ptr<SessionBus> connect (juce::String& whyNot);

    /** Closes the connection: the names it owns are released with it. */
    ~SessionBus() override;

    sd_bus* get() const noexcept { return bus; }

    /** Asks for a well-known name without waiting for the answer, and without
        queueing behind another owner.
    */
    void requestName (const char* name);

    /** True once the bus has granted the name. */
    bool ownsName() const noexcept { return owned; }

    /** Handles what has arrived and sends what is waiting; the event loop
        calls this whenever the socket is ready.
    */
    void process();

    /** Watches the socket for what the connection waits for now: input, and
        output while some is queued. Called after sending anything outside
        process(), in case the socket took only part of it.
    */
    void watch();

private:
    explicit SessionBus (sd_bus*);

    void handleAsyncUpdate() override;

    sd_bus* bus = nullptr;
    int fd = -1;
    short watchedEvents = 0;
    bool owned = false;
    bool processing = false;

    struct Slot;
    std::unique_ptr<Slot> nameRequest;

    JUCE_DECLARE_NON_COPYABLE (SessionBus)
};
