// The framework's X11 declarations are only visible with this switch.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "FixedSizeHints.h"

#if JUCE_LINUX || JUCE_BSD

namespace
{
juce::Array<juce::Component*> fixedWindows;
juce::X11Symbols::XSetWMNormalHints frameworkSetHints = nullptr;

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
} // namespace

FixedSizeHints::FixedSizeHints (juce::Component& topLevelWindow)
    : window (topLevelWindow)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* x11 = juce::X11Symbols::getInstance();

    if (fixedWindows.isEmpty())
    {
        frameworkSetHints = x11->xSetWMNormalHints;
        x11->xSetWMNormalHints = setHintsKeepingFixedSize;
    }

    fixedWindows.add (&window);
}

FixedSizeHints::~FixedSizeHints()
{
    fixedWindows.removeFirstMatchingValue (&window);

    if (fixedWindows.isEmpty())
        if (auto* x11 = juce::X11Symbols::getInstanceWithoutCreating())
            x11->xSetWMNormalHints = frameworkSetHints;
}

#else

FixedSizeHints::FixedSizeHints (juce::Component& topLevelWindow)
    : window (topLevelWindow)
{
}

FixedSizeHints::~FixedSizeHints() = default;

#endif
