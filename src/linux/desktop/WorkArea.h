#pragma once

#include <juce_graphics/juce_graphics.h>

/** The part of the screen a window manager leaves to windows (EWMH
    _NET_WORKAREA, for the current desktop), in the screen's pixels; empty
    where none is published (no window manager, or one that publishes none),
    and elsewhere than on X11.
*/
juce::Rectangle<int> readWorkArea();
