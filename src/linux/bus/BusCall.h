#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

#include <systemd/sd-bus.h>

class LoopDescriptor;

/** One method call on a bus, bounded by a deadline: it ends once, with the
    peer's reply or with how it ended without one, at the latest when the
    deadline passes. Nothing here blocks.

    Before the event loop runs (a second launch, a console tool) a BusWait
    serves the connection until the call is over. On the framework's event
    loop, whoever serves the connection goes on doing so, and the call keeps
    its deadline with a timer descriptor of its own there (onTheLoop).

    Deleting the call cancels it: its handler is never called after that.

    Linux only.
*/
class BusCall
{
public:
    struct Reply
    {
        enum class Ending
        {
            answered,    // the peer's reply; `message` holds it
            refused,     // the peer's error reply: errorName, why
            noSuchPeer,  // the bus knows no one by the name called (ServiceUnknown, NameHasNoOwner)
            peerLeft,    // the bus says the peer went without answering
            noAnswer,    // the deadline passed first
            busFailed,   // the connection closed, was refused or spoke garbage: why
            interrupted, // a quit request ended the wait
        };

        Ending ending = Ending::noAnswer;

        /** The call had left for the bus: the peer may have it even without a reply. */
        bool written = false;

        juce::String errorName, why;
        std::shared_ptr<sd_bus_message> message;

        bool wasAnswered() const noexcept { return ending == Ending::answered; }
    };

    using Handler = std::function<void (const Reply&)>;

    /** Sends `call` (a reference is taken of it) on `bus`, due by `deadline`
        (a juce::Time::getMillisecondCounter() value). On the loop, call the
        connection's watch() afterwards so that what is queued leaves.
    */
    BusCall (sd_bus* bus, sd_bus_message* call, juce::uint32 deadline, Handler onReply = {}, bool onTheLoop = false);
    ~BusCall();

    bool isOver() const noexcept { return over; }
    const Reply& getReply() const noexcept { return reply; }

    /** Ends the call as not answered unless it is over; a wait that keeps the deadline calls this. */
    void endAtDeadline();

    /** Ends the call as interrupted unless it is over. */
    void interrupt();

    /** Ends the call as one the connection's failure ended, unless it is over. */
    void endWithTheBus (const juce::String& why);

    /** Notes that what the connection had queued has left for the bus. */
    void noteWritten();

    /** The call's deadline. */
    juce::uint32 getDeadline() const noexcept { return deadline; }

private:
    static int replied (sd_bus_message*, void* self, sd_bus_error*);
    void end (Reply::Ending, const juce::String& errorName = {}, const juce::String& why = {});

    sd_bus* const bus;
    const juce::uint32 deadline;
    Handler onReply;
    sd_bus_slot* slot = nullptr;
    Reply reply;
    bool over = false;

    int timerFd = -1;
    std::unique_ptr<LoopDescriptor> timer;

    JUCE_DECLARE_NON_COPYABLE (BusCall)
};
