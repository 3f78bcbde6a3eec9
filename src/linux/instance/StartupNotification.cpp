// The framework's X11 declarations are only visible with this switch.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "StartupNotification.h"

#include <cstdlib>

juce::String StartupNotification::takeStartupId()
{
    auto startupId = juce::SystemStats::getEnvironmentVariable ("DESKTOP_STARTUP_ID", {});
    unsetenv ("DESKTOP_STARTUP_ID");
    return startupId;
}

juce::uint32 StartupNotification::getTimestamp (const juce::String& startupId)
{
    auto at = startupId.lastIndexOf ("_TIME");

    if (at < 0)
        return 0;

    auto digits = startupId.substring (at + 5);

    if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
        return 0;

    auto time = digits.getLargeIntValue();
    return time <= 0xffffffff ? (juce::uint32) time : 0;
}

juce::String StartupNotification::getRemoveMessage (const juce::String& startupId)
{
    // A space, a quote or a backslash in a value is escaped with a backslash.
    juce::String escaped;

    for (auto c : startupId)
    {
        if (c == ' ' || c == '"' || c == '\\')
            escaped << '\\';

        escaped << c;
    }

    return "remove: ID=" + escaped;
}

#if JUCE_LINUX

namespace
{
::Display* getDisplay() { return juce::XWindowSystem::getInstance()->getDisplay(); }

Atom getAtom (::Display* display, const char* name) { return XInternAtom (display, name, False); }
} // namespace

void StartupNotification::identify (juce::Component& window, const juce::String& startupId)
{
    auto* display = getDisplay();
    auto* peer = window.getPeer();

    if (display == nullptr || peer == nullptr || startupId.isEmpty())
        return;

    auto handle = (::Window) peer->getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock xLock;

    XChangeProperty (display, handle, getAtom (display, "_NET_STARTUP_ID"), getAtom (display, "UTF8_STRING"), 8, PropModeReplace, reinterpret_cast<const unsigned char*> (startupId.toRawUTF8()), (int) startupId.getNumBytesAsUTF8());

    if (auto time = (unsigned long) getTimestamp (startupId); time != 0)
        XChangeProperty (display, handle, getAtom (display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&time), 1);
}

void StartupNotification::complete (const juce::String& startupId)
{
    auto* display = getDisplay();

    if (display == nullptr || startupId.isEmpty())
        return;

    juce::XWindowSystemUtilities::ScopedXLock xLock;

    auto root = DefaultRootWindow (display);

    // The messages name a window of the sender's: one made for them, as launchers expect.
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    auto sender = XCreateWindow (display, root, -100, -100, 1, 1, 0, 0, InputOnly, nullptr, CWOverrideRedirect, &attributes);

    // Twenty bytes a message, the first marked as the beginning; the text ends with its nul.
    auto message = getRemoveMessage (startupId);
    const auto* text = message.toRawUTF8();
    const auto length = message.getNumBytesAsUTF8() + 1;
    auto type = getAtom (display, "_NET_STARTUP_INFO_BEGIN");

    for (size_t sent = 0; sent < length; sent += 20)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = sender;
        event.xclient.message_type = type;
        event.xclient.format = 8;
        memcpy (event.xclient.data.b, text + sent, juce::jmin ((size_t) 20, length - sent));

        XSendEvent (display, root, False, PropertyChangeMask, &event);
        type = getAtom (display, "_NET_STARTUP_INFO");
    }

    XDestroyWindow (display, sender);
    XFlush (display);
}

#else

void StartupNotification::identify (juce::Component&, const juce::String&)
{
}

void StartupNotification::complete (const juce::String&) {}

#endif
