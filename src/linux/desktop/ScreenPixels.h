#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The screen's pixels to one of a window's pixels on this display (none: 1).

    The framework's coordinates are a window's panel units times its scale (the
    global factor unless the window draws at its own), times this for the screen:
    the display's own factor over the global one, which the framework has already
    taken into its windows.
*/
inline double screenPixelsPerWindowPixel (const juce::Displays::Display* display)
{
    return display != nullptr ? display->scale / (double) juce::Desktop::getInstance().getGlobalScaleFactor() : 1.0;
}

/** The screen's pixels to one panel unit of a window drawn at this scale on this display. */
inline double screenPixelsPerUnit (double windowScale, const juce::Displays::Display* display)
{
    return windowScale * screenPixelsPerWindowPixel (display);
}
