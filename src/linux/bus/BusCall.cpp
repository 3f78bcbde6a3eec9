#include "BusCall.h"

#include "linux/loop/LoopDescriptor.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace
{
// sd-bus's own timeout comes after ours, so that a NoReply error can only be the bus's word.
constexpr uint64_t beyondTheDeadlineMicroseconds = 1000 * 1000;

juce::String textOf (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text != nullptr ? text : ""));
}

bool allSent (sd_bus* bus)
{
    uint64_t queued = 0;
    return sd_bus_get_n_queued_write (bus, &queued) >= 0 && queued == 0;
}
} // namespace

BusCall::BusCall (sd_bus* b, sd_bus_message* call, juce::uint32 due, Handler handler, bool onTheLoop)
    : bus (b)
    , deadline (due)
    , onReply (std::move (handler))
{
    auto now = juce::Time::getMillisecondCounter();
    auto left = due > now ? (uint64_t) (due - now) : 0;

    if (auto result = sd_bus_call_async (bus, &slot, call, replied, this, left * 1000 + beyondTheDeadlineMicroseconds); result < 0)
    {
        // Refused before anything was queued: a connection that has closed, or a call it cannot carry.
        over = true;
        reply.ending = Reply::Ending::busFailed;
        reply.why = strerror (-result);
        return;
    }

    if (! onTheLoop)
        return;

    timerFd = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);

    if (timerFd < 0)
        return;

    // Zero would disarm the timer: a deadline already past fires at once.
    itimerspec when {};
    when.it_value.tv_sec = (time_t) (left / 1000);
    when.it_value.tv_nsec = (long) ((left % 1000) * 1000000 + 1);
    timerfd_settime (timerFd, 0, &when, nullptr);

    timer = std::make_unique<LoopDescriptor> (
        timerFd,
        [this]
        { endAtDeadline(); },
        POLLIN);
}

BusCall::~BusCall()
{
    timer = nullptr;

    if (timerFd >= 0)
        close (timerFd);

    sd_bus_slot_unref (slot);
}

int BusCall::replied (sd_bus_message* message, void* userdata, sd_bus_error*)
{
    auto& self = *static_cast<BusCall*> (userdata);

    if (self.over)
        return 0;

    // Whatever the peer or the bus answered, the call had left.
    auto leftBefore = self.reply.written;
    self.reply.written = true;

    if (! sd_bus_message_is_method_error (message, nullptr))
    {
        self.reply.message = std::shared_ptr<sd_bus_message> (sd_bus_message_ref (message), sd_bus_message_unref);
        self.end (Reply::Ending::answered);
        return 0;
    }

    const auto* error = sd_bus_message_get_error (message);
    auto name = textOf (error != nullptr ? error->name : nullptr);
    auto why = textOf (error != nullptr ? error->message : nullptr);
    auto fromTheBus = textOf (sd_bus_message_get_sender (message)) == "org.freedesktop.DBus";

    // A connection that is closing answers every call still waiting with a NoReply of its own making.
    if (sd_bus_is_open (self.bus) <= 0 || name == SD_BUS_ERROR_DISCONNECTED)
    {
        self.reply.written = leftBefore || allSent (self.bus);
        self.end (Reply::Ending::busFailed, name, why);
    }
    else if (name == SD_BUS_ERROR_SERVICE_UNKNOWN || name == SD_BUS_ERROR_NAME_HAS_NO_OWNER)
    {
        self.end (Reply::Ending::noSuchPeer, name, why);
    }
    else if (name == SD_BUS_ERROR_NO_REPLY && fromTheBus)
    {
        self.end (Reply::Ending::peerLeft, name, why);
    }
    else
    {
        self.end (Reply::Ending::refused, name, why);
    }

    return 0;
}

void BusCall::end (Reply::Ending ending, const juce::String& errorName, const juce::String& why)
{
    over = true;
    reply.ending = ending;
    reply.errorName = errorName;
    reply.why = why;

    slot = sd_bus_slot_unref (slot);
    timer = nullptr;

    // Last: the handler may delete this call.
    if (auto handler = std::move (onReply))
        handler (reply);
}

void BusCall::endAtDeadline()
{
    if (over)
        return;

    noteWritten();
    end (Reply::Ending::noAnswer);
}

void BusCall::interrupt()
{
    if (over)
        return;

    noteWritten();
    end (Reply::Ending::interrupted);
}

void BusCall::endWithTheBus (const juce::String& why)
{
    if (over)
        return;

    noteWritten();
    end (Reply::Ending::busFailed, {}, why);
}

void BusCall::noteWritten()
{
    if (! reply.written && sd_bus_is_open (bus) > 0 && allSent (bus))
        reply.written = true;
}
