// The framework's X11 declarations are only visible with this switch.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WorkArea.h"

#if JUCE_LINUX

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A root window's CARDINAL property, as many as it holds. */
std::vector<long> readCardinals (::Display* display, ::Window root, const char* name)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;

    if (XGetWindowProperty (display, root, XInternAtom (display, name, False), 0, 4096, False, XA_CARDINAL, &actualType, &format, &count, &remaining, &data) == Success && actualType == XA_CARDINAL && format == 32)
    {
        // Xlib hands 32-bit items over as longs.
        auto* items = reinterpret_cast<const long*> (data);
        values.assign (items, items + count);
    }

    if (data != nullptr)
        XFree (data);

    return values;
}
} // namespace

juce::Rectangle<int> readWorkArea()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return {};

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto root = DefaultRootWindow (display);
    auto areas = readCardinals (display, root, "_NET_WORKAREA");
    auto current = readCardinals (display, root, "_NET_CURRENT_DESKTOP");

    // Four values a desktop: x, y, width, height.
    size_t desktop = current.empty() ? 0 : (size_t) (unsigned long) current[0];

    if (areas.size() < 4 * (desktop + 1))
        desktop = 0;

    if (areas.size() < 4)
        return {};

    auto value = [&] (size_t i)
    { return (int) juce::jlimit<long> (-65536, 65536, areas[4 * desktop + i]); };

    return juce::Rectangle<int> (value (0), value (1), value (2), value (3));
}

#else

juce::Rectangle<int> readWorkArea()
{
    return {};
}

#endif
