#include "linux/desktop/X11Headers.h"

#include "WindowOnScreen.h"

std::optional<juce::Point<int>> windowOriginOnScreen (juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto window = (::Window) peer.getNativeHandle();

    if (display == nullptr || window == 0)
        return {};

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    int x = 0, y = 0;
    ::Window child = 0;

    // One question of the X server, asked only when a reader asks where something is.
    if (! XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child))
        return {};

    return juce::Point<int> (x, y);
}
