#include "KeyForwarding.h"

#include "linux/loop/LoopDescriptor.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace
{
constexpr const char* registryName = "org.a11y.atspi.Registry";
constexpr const char* controllerPath = "/org/a11y/atspi/registry/deviceeventcontroller";
constexpr const char* controllerInterface = "org.a11y.atspi.DeviceEventController";
constexpr uint32_t keyPressed = 0, keyReleased = 1;

bool isGraphic (const std::string& text)
{
    auto first = (unsigned char) text[0];
    return first >= 0x80 || (first > 0x20 && first < 0x7f);
}

/** What a reader is told the key is: the text it types where it types a
    visible one (or with Ctrl), else the key's name ("KP_Enter", "Insert",
    "space"); "text" when that begins with a printable character. As toolkits
    tell it, which readers match their key names against.
*/
std::pair<std::string, bool> eventString (const FrameworkKeys::Key& key)
{
    std::string text;

    if (! key.text.empty() && ((key.state & ControlMask) != 0 || isGraphic (key.text)))
        text = key.text;
    else if (auto* name = XKeysymToString ((KeySym) key.keysym))
        text = name;

    auto first = text.empty() ? 0 : (unsigned char) text[0];
    return { text, first >= 0x80 || (first >= 0x20 && first < 0x7f) };
}

/** The one call with a deadline here: asynchronous on the loop, its answer or the deadline first.
    The event as the registry takes it: hardware code and modifiers 16 bits wide.
*/
int callRegistry (sd_bus* bus, sd_bus_slot** slot, const FrameworkKeys::Key& key, sd_bus_message_handler_t callback, void* self)
{
    sd_bus_message* m = nullptr;
    auto result = sd_bus_message_new_method_call (bus, &m, registryName, controllerPath, controllerInterface, "NotifyListenersSync");
    auto [text, isText] = eventString (key);

    if (result >= 0)
        result = sd_bus_message_append (m, "(uinnisb)", key.isPress ? keyPressed : keyReleased, (int32_t) key.keysym, (int16_t) key.keycode, (int16_t) (key.state & 0xffffu), (int32_t) key.time, text.c_str(), (int) isText);

    // A registry that is not running is not started for a key.
    if (result >= 0)
        result = sd_bus_message_set_auto_start (m, 0);

    if (result >= 0)
        result = sd_bus_call_async (bus, slot, m, callback, self, (uint64_t) KeyForwarding::answerWithinMs * 1000);

    sd_bus_message_unref (m);
    return result;
}
} // namespace

KeyForwarding::KeyForwarding (BusConnection& b)
    : bus (b)
    , deadlineFd (timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    // Without a way to give up on the registry, keys are not held for it.
    if (deadlineFd < 0)
        return;

    deadline = std::make_unique<LoopDescriptor> (
        deadlineFd,
        [this]
        {
            // Set again since it became ready (the answer came first): not for this call.
            uint64_t expirations = 0;

            if (read (deadlineFd, &expirations, sizeof (expirations)) == (ssize_t) sizeof (expirations) && expirations > 0 && call != nullptr)
                finish (false);
        },
        POLLIN);

    FrameworkKeys::setListener (this);
}

KeyForwarding::~KeyForwarding()
{
    FrameworkKeys::setListener (nullptr);
    sd_bus_slot_unref (call);
    deadline = nullptr;

    if (deadlineFd >= 0)
        close (deadlineFd);
}

void KeyForwarding::keyHeld (const FrameworkKeys::Key& key)
{
    waiting.push_back (key);

    if (call == nullptr)
        askAboutNext();
}

void KeyForwarding::askAboutNext()
{
    while (! waiting.empty())
    {
        if (callRegistry (bus.get(), &call, waiting.front(), answered, this) >= 0)
        {
            itimerspec in = {};
            in.it_value.tv_nsec = (long) answerWithinMs * 1000000L;
            timerfd_settime (deadlineFd, 0, &in, nullptr);
            bus.watch();
            return;
        }

        // Not sent: the key goes on at once.
        waiting.pop_front();
        FrameworkKeys::finishOldest (true);
    }
}

void KeyForwarding::finish (bool consumed)
{
    call = sd_bus_slot_unref (call);
    itimerspec off = {};
    timerfd_settime (deadlineFd, 0, &off, nullptr);

    waiting.pop_front();
    FrameworkKeys::finishOldest (! consumed);
    askAboutNext();
}

int KeyForwarding::answered (sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto& self = *static_cast<KeyForwarding*> (userdata);
    int consumed = 0;

    if (sd_bus_message_is_method_error (reply, nullptr) || sd_bus_message_read (reply, "b", &consumed) < 0)
        consumed = 0;

    self.finish (consumed != 0);
    return 0;
}
