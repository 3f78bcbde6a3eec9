// First: it switches on the framework's X11 declarations.
#include "linux/desktop/X11Properties.h"

#include "WindowActivation.h"

#if JUCE_LINUX

namespace
{
using X11Properties::atom;

/** The first CARDINAL of a window's property; nothing when it has none. */
std::optional<unsigned long> readCardinal (::Display* display, ::Window window, Atom property)
{
    auto values = X11Properties::get32 (display, window, property, XA_CARDINAL, 1);
    return values.empty() ? std::nullopt : std::optional<unsigned long> (values.front());
}

/** A window manager runs: it owns the screen's WM_Sn selection (properties it left on the root may outlive it). */
bool isWindowManagerRunning (::Display* display)
{
    auto selection = "WM_S" + juce::String (DefaultScreen (display));
    return XGetSelectionOwner (display, atom (display, selection.toRawUTF8())) != None;
}

void sendToWindowManager (::Display* display, ::Window root, ::Window window, Atom type, std::initializer_list<long> data)
{
    long values[5] {};
    std::copy (data.begin(), data.end(), values);
    X11Properties::sendClientMessage (display, root, SubstructureRedirectMask | SubstructureNotifyMask, window, type, 32, values, sizeof (values));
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
    auto current = readCardinal (display, root, atom (display, "_NET_CURRENT_DESKTOP"));
    auto own = readCardinal (display, handle, atom (display, "_NET_WM_DESKTOP"));

    if (current.has_value() && own.has_value() && *own != *current && *own != onEveryWorkspace)
        sendToWindowManager (display, root, handle, atom (display, "_NET_WM_DESKTOP"), { (long) *current, fromAnApplication });

    // The time of the launch is the window's latest user action, as the manager compares them.
    if (launchTime != 0)
    {
        X11Properties::setCardinal (display, handle, atom (display, "_NET_WM_USER_TIME"), launchTime);
    }

    // Mapping a minimised window asks for it back (ICCCM); the request then raises and focuses it.
    XMapWindow (display, handle);
    sendToWindowManager (display, root, handle, atom (display, "_NET_ACTIVE_WINDOW"), { fromAnApplication, (long) launchTime, 0 });
    XFlush (display);
}

#else

void WindowActivation::bringToFront (juce::Component& window, juce::uint32)
{
    window.toFront (true);
}

#endif
