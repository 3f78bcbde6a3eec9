#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Where the X server has put one of the framework's windows, in pixels of
    the screen: at a fractional scale the framework keeps the place in whole
    units of its own, a pixel or two from where the window is. Nothing where
    there is no X server to ask.

    Linux only.
*/
std::optional<juce::Point<int>> windowOriginOnScreen (juce::ComponentPeer& peer);
