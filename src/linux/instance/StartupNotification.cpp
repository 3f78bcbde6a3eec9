// First: it switches on the framework's X11 declarations.
#include "linux/desktop/X11Properties.h"

#include "StartupNotification.h"

#include <cstdlib>

std::string StartupNotification::takeStartupId()
{
#if JUCE_WINDOWS
    // Windows has no launch sequence to end: a launcher's busy cursor stops
    // once the program waits for input. The id is still taken out, so that no
    // program started from here inherits a launch that was not its own.
    // Windows keeps the environment as UTF-16: the id's bytes are its UTF-8.
    auto startupId = juce::SystemStats::getEnvironmentVariable ("DESKTOP_STARTUP_ID", {}).toStdString();
    _wputenv_s (L"DESKTOP_STARTUP_ID", L"");
#else
    auto* value = std::getenv ("DESKTOP_STARTUP_ID");
    std::string startupId (value != nullptr ? value : "");
    unsetenv ("DESKTOP_STARTUP_ID");
#endif

    return startupId;
}

juce::uint32 StartupNotification::getTimestamp (const std::string& startupId)
{
    auto at = startupId.rfind ("_TIME");

    if (at == std::string::npos)
        return 0;

    auto digits = startupId.substr (at + 5);

    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of ("0123456789") != std::string::npos)
        return 0;

    auto time = std::stoull (digits);
    return time <= 0xffffffff ? (juce::uint32) time : 0;
}

std::string StartupNotification::getRemoveMessage (const std::string& startupId)
{
    // A space, a quote or a backslash in a value is escaped with a backslash.
    std::string escaped;

    for (auto c : startupId)
    {
        if (c == ' ' || c == '"' || c == '\\')
            escaped += '\\';

        escaped += c;
    }

    return "remove: ID=" + escaped;
}

juce::String StartupNotification::toValidUtf8 (const std::string& startupId)
{
    std::string text;

    for (size_t at = 0; at < startupId.size();)
    {
        auto lead = (unsigned char) startupId[at];
        size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2
                                      : lead >= 0xe0 && lead < 0xf0   ? 3
                                      : lead >= 0xf0 && lead < 0xf5   ? 4
                                                                      : 0;

        if (length > 0 && at + length <= startupId.size() && juce::CharPointer_UTF8::isValidString (startupId.data() + at, (int) length))
        {
            text.append (startupId, at, length);
            at += length;
        }
        else
        {
            text += '_';
            ++at;
        }
    }

    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

#if JUCE_LINUX

namespace
{
::Display* getDisplay() { return juce::XWindowSystem::getInstance()->getDisplay(); }

using X11Properties::atom;
} // namespace

void StartupNotification::identify (juce::Component& window, const std::string& startupId)
{
    auto* display = getDisplay();
    auto* peer = window.getPeer();

    if (display == nullptr || peer == nullptr || startupId.empty())
        return;

    auto handle = (::Window) peer->getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock xLock;

    X11Properties::setText (display, handle, atom (display, "_NET_STARTUP_ID"), atom (display, "UTF8_STRING"), startupId.data(), (int) startupId.size());

    if (auto time = (unsigned long) getTimestamp (startupId); time != 0)
        X11Properties::setCardinal (display, handle, atom (display, "_NET_WM_USER_TIME"), time);
}

void StartupNotification::complete (const std::string& startupId)
{
    auto* display = getDisplay();

    if (display == nullptr || startupId.empty())
        return;

    juce::XWindowSystemUtilities::ScopedXLock xLock;

    auto root = DefaultRootWindow (display);

    // The messages name a window of the sender's: one made for them, as launchers expect.
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    auto sender = XCreateWindow (display, root, -100, -100, 1, 1, 0, 0, InputOnly, nullptr, CWOverrideRedirect, &attributes);

    // Twenty bytes a message, the first marked as the beginning; the text ends with its nul.
    auto message = getRemoveMessage (startupId);
    const auto* text = message.c_str();
    const auto length = message.size() + 1;
    auto type = atom (display, "_NET_STARTUP_INFO_BEGIN");

    for (size_t sent = 0; sent < length; sent += 20)
    {
        X11Properties::sendClientMessage (display, root, PropertyChangeMask, sender, type, 8, text + sent, juce::jmin ((size_t) 20, length - sent));
        type = atom (display, "_NET_STARTUP_INFO");
    }

    XDestroyWindow (display, sender);
    XFlush (display);
}

#else

void StartupNotification::identify (juce::Component&, const std::string&)
{
}

void StartupNotification::complete (const std::string&) {}

#endif
