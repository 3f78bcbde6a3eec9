// First: it switches on the framework's X11 declarations.
#include "X11Properties.h"

#include "FixedSizeHints.h"

namespace
{
const juce::Identifier inertProperty ("fixedSizeHintsInert");
} // namespace

void FixedSizeHints::markInert (juce::Component& button)
{
    button.getProperties().set (inertProperty, true);
}

bool FixedSizeHints::isInert (const juce::Component& component)
{
    return component.getProperties()[inertProperty];
}

#if JUCE_LINUX || JUCE_BSD

namespace
{
juce::Array<juce::Component*> fixedWindows;
juce::X11Symbols::XSetWMNormalHints frameworkSetHints = nullptr;
juce::X11Symbols::XMapWindow frameworkMapWindow = nullptr;
juce::X11Symbols::XUnmapWindow frameworkUnmapWindow = nullptr;
// A fixed window asked to be mapped in this turn of the message loop.
::Window mappedThisTurn = None;

bool isFixed (::Window handle)
{
    for (auto* window : fixedWindows)
        if (auto* peer = window->getPeer())
            if ((::Window) peer->getNativeHandle() == handle)
                return true;

    return false;
}

void setHintsKeepingFixedSize (::Display* display, ::Window handle, XSizeHints* hints)
{
    if (hints != nullptr && (hints->flags & (USSize | PSize)) != 0 && isFixed (handle))
    {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = hints->width;
        hints->min_height = hints->max_height = hints->height;
    }

    frameworkSetHints (display, handle, hints);
}

// The framework offers every function of a window without its own title bar
// (it sets only the decorations); a manager would then offer to maximise it.
void offerFixedFunctions (::Display* display, ::Window handle)
{
    enum : unsigned long
    {
        functionsGiven = 1,
        move = 4,
        minimise = 8,
        close = 32
    };

    auto motif = X11Properties::atom (display, "_MOTIF_WM_HINTS");
    auto hints = X11Properties::get32 (display, handle, motif, motif);
    hints.resize (5, 0); // flags, functions, decorations, input mode, status
    hints[0] |= functionsGiven;
    hints[1] = move | minimise | close;
    XChangeProperty (display, handle, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (hints.data()), 5);
}

// The framework calls this with the display locked, which Xlib lets its own thread lock again.
void mapWithFixedFunctions (::Display* display, ::Window handle)
{
    if (isFixed (handle))
    {
        // Showing a window, the framework maps it twice (brought to the front, then
        // shown). A window manager slow to take the first request takes the second
        // for a window of its own, and places it again where it likes.
        if (handle == mappedThisTurn)
            return;

        mappedThisTurn = handle;
        juce::MessageManager::callAsync ([]
                                         { mappedThisTurn = None; });
        offerFixedFunctions (display, handle);
    }

    frameworkMapWindow (display, handle);
}

void unmap (::Display* display, ::Window handle)
{
    if (handle == mappedThisTurn)
        mappedThisTurn = None;

    frameworkUnmapWindow (display, handle);
}
} // namespace

FixedSizeHints::FixedSizeHints (juce::Component& topLevelWindow)
    : window (topLevelWindow)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (fixedWindows.isEmpty())
    {
        frameworkSetHints = X11Properties::swapIn (&juce::X11Symbols::xSetWMNormalHints, setHintsKeepingFixedSize);
        frameworkMapWindow = X11Properties::swapIn (&juce::X11Symbols::xMapWindow, mapWithFixedFunctions);
        frameworkUnmapWindow = X11Properties::swapIn (&juce::X11Symbols::xUnmapWindow, unmap);
    }

    fixedWindows.add (&window);
}

FixedSizeHints::~FixedSizeHints()
{
    fixedWindows.removeFirstMatchingValue (&window);

    if (fixedWindows.isEmpty())
    {
        X11Properties::putBack (&juce::X11Symbols::xSetWMNormalHints, setHintsKeepingFixedSize, frameworkSetHints);
        X11Properties::putBack (&juce::X11Symbols::xMapWindow, mapWithFixedFunctions, frameworkMapWindow);
        X11Properties::putBack (&juce::X11Symbols::xUnmapWindow, unmap, frameworkUnmapWindow);
    }
}

#else

FixedSizeHints::FixedSizeHints (juce::Component& topLevelWindow)
    : window (topLevelWindow)
{
}

FixedSizeHints::~FixedSizeHints() = default;

#endif
