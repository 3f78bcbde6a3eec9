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
        offerFixedFunctions (display, handle);

    frameworkMapWindow (display, handle);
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
    }
}

#else

FixedSizeHints::FixedSizeHints (juce::Component& topLevelWindow)
    : window (topLevelWindow)
{
}

FixedSizeHints::~FixedSizeHints() = default;

#endif
