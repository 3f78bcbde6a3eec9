// The framework's X11 declarations are only visible with this switch.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowActivation.h"

#if JUCE_LINUX

namespace
{
Atom getAtom (::Display* display, const char* name) { return XInternAtom (display, name, False); }

/** The first CARDINAL of a window's property; nothing when it has none. */
std::optional<unsigned long> readCardinal (::Display* display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;

    if (XGetWindowProperty (display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success && type == XA_CARDINAL && format == 32 && count == 1)
        value = *reinterpret_cast<unsigned long*> (data);

    if (data != nullptr)
        XFree (data);

    return value;
}

/** A window manager runs: it owns the screen's WM_Sn selection (properties it left on the root may outlive it). */
bool isWindowManagerRunning (::Display* display)
{
    auto selection = "WM_S" + juce::String (DefaultScreen (display));
    return XGetSelectionOwner (display, getAtom (display, selection.toRawUTF8())) != None;
}

void sendToWindowManager (::Display* display, ::Window root, ::Window window, Atom type, std::initializer_list<long> data)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    std::copy (data.begin(), data.end(), event.xclient.data.l);

    XSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// The request comes from an application, not a pager: the window manager weighs its timestamp.
constexpr long fromAnApplication = 1;
constexpr unsigned long onEveryWorkspace = 0xffffffff;
} // namespace

void WindowActivation::bringToFront (juce::Component& window, juce::uint32 launchTime)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* peer = window.getPeer();

    if (display == nullptr || peer == nullptr)
        return;

    auto handle = (::Window) peer->getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto root = DefaultRootWindow (display);

    if (! isWindowManagerRunning (display))
    {
        XMapRaised (display, handle);
        XSetInputFocus (display, handle, RevertToParent, launchTime != 0 ? launchTime : CurrentTime);
        XFlush (display);
        return;
    }

    // Moved to the workspace the user looks at, rather than taking the user to its own.
    auto current = readCardinal (display, root, getAtom (display, "_NET_CURRENT_DESKTOP"));
    auto own = readCardinal (display, handle, getAtom (display, "_NET_WM_DESKTOP"));

    if (current.has_value() && own.has_value() && *own != *current && *own != onEveryWorkspace)
        sendToWindowManager (display, root, handle, getAtom (display, "_NET_WM_DESKTOP"), { (long) *current, fromAnApplication });

    // The time of the launch is the window's latest user action, as the manager compares them.
    if (launchTime != 0)
    {
        unsigned long time = launchTime;
        XChangeProperty (display, handle, getAtom (display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&time), 1);
    }

    // Mapping a minimised window asks for it back (ICCCM); the request then raises and focuses it.
    XMapWindow (display, handle);
    sendToWindowManager (display, root, handle, getAtom (display, "_NET_ACTIVE_WINDOW"), { fromAnApplication, (long) launchTime, 0 });
    XFlush (display);
}

#else

void WindowActivation::bringToFront (juce::Component& window, juce::uint32)
{
    window.toFront (true);
}

#endif
