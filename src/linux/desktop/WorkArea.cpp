// First: it switches on the framework's X11 declarations.
#include "linux/desktop/X11Properties.h"

#include "WorkArea.h"

#if JUCE_LINUX

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A root window's CARDINAL property, as many as it holds. */
std::vector<long> readCardinals (::Display* display, ::Window root, const char* name)
{
    auto values = X11Properties::get32 (display, root, X11Properties::atom (display, name), XA_CARDINAL, 4096);
    return { values.begin(), values.end() };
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
