#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a window of a new size goes when the desktop's scale changes under
    it: its centre stays where it was, and it stays whole inside the area (a
    window larger than the area keeps to the area's top and left). In physical
    pixels, the screen's own.
*/
juce::Rectangle<int> placeAfterScaleChange (juce::Rectangle<int> before, int newWidth, int newHeight, juce::Rectangle<int> area);
