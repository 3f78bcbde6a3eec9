#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

#include <systemd/sd-bus.h>

class CallerCheck;
class LoopDescriptor;
class NextTurn;

/** A connection to a D-Bus bus, served on the framework's event loop: its
    socket is one more file descriptor there, so nothing runs while nothing
    arrives, and nothing ever waits for a peer.

    Only the calls of the user the program runs as reach what it serves:
    another user's are refused with AccessDenied (CallerCheck), and the
    standard interfaces hold callers to their whole signature
    (answerStandardInterfaces).

    A peer that sends and never reads what it is answered cannot make the
    program hold an ever longer queue: while the bus has not taken what is
    waiting to be sent, no more is read. When the connection goes, what is
    queued gets a short, fixed time to leave and reach whom it is for.

    Linux only.
*/
class BusConnection
{
public:
    /** Connects to the user's session bus (DBUS_SESSION_BUS_ADDRESS, else
        $XDG_RUNTIME_DIR/bus); null where there is none (an ssh login, a bare
        console), with the reason in `whyNot`.
    */
    static std::unique_ptr<BusConnection> toSessionBus (juce::String& whyNot);

    /** Connects to the bus at a D-Bus address ("unix:path=..."); null, with the reason, when it cannot. */
    static std::unique_ptr<BusConnection> toAddress (const juce::String& address, juce::String& whyNot);

    /** Closes the connection: the names it owns are released with it. */
    ~BusConnection();

    sd_bus* get() const noexcept { return bus; }

    /** Asks for a well-known name without waiting for the answer. When another
        connection owns it, the bus queues the request, and the name is ours as
        soon as it is free; onQueued is called, once, when that happens.
    */
    void requestName (const char* name, std::function<void()> onQueued = {});

    /** True while the bus has granted the name. */
    bool ownsName() const noexcept { return owned; }

    /** An object served on the connection until this is deleted. */
    class Object
    {
    public:
        ~Object();

    private:
        friend class BusConnection;
        Object (const sd_bus_vtable*, void*);

        static int callWithoutInterface (sd_bus_message*, void* self, sd_bus_error*);

        const sd_bus_vtable* const vtable;
        void* const userdata;
        sd_bus_slot* methods = nullptr;
        sd_bus_slot* unnamedInterface = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Object)
    };

    /** Serves an interface's vtable at a path, as sd_bus_add_object_vtable
        does; besides, a method call that names no interface (D-Bus lets a
        caller leave it out) reaches the method of that name and signature.
    */
    std::unique_ptr<Object> addObject (const char* path, const char* interface, const sd_bus_vtable*, void* userdata);

    /** Handles what has arrived and sends what is waiting; the event loop
        calls this whenever the socket is ready.
    */
    void process();

    /** Watches the socket for what the connection waits for now: input, and
        output while some is queued. Called after sending anything outside
        process(), in case the socket took only part of it.
    */
    void watch();

    /** How long what is queued may take to leave when the connection goes,
        the daemon's word that it has passed it on included.
    */
    static constexpr int closingBudgetMs = 250;

    /** While this many messages wait to be sent, nothing more is read. */
    static constexpr uint64_t longWriteQueue = 64;

private:
    explicit BusConnection (sd_bus*);

    bool writeQueueIsLong() const;
    void deliverWithinBudget();

    static int heardCall (sd_bus_message*, void* self, sd_bus_error*);
    static int heardFromTheBus (sd_bus_message*, void* self, sd_bus_error*);

    sd_bus* bus = nullptr;
    std::unique_ptr<LoopDescriptor> descriptor;

    // What has been read but not handled yet, in turns with the loop's other descriptors.
    std::unique_ptr<NextTurn> rest;
    bool owned = false;
    bool processing = false;

    juce::String wantedName;
    std::function<void()> onNameQueued;

    struct Slot;
    std::unique_ptr<Slot> nameRequest, nameChanges;

    std::unique_ptr<CallerCheck> callers;
    std::unique_ptr<Slot> callFilter;

    JUCE_DECLARE_NON_COPYABLE (BusConnection)
};
