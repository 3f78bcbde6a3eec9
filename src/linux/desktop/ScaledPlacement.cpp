/*
 * Centres the new size on the old rectangle's middle, then clamps each axis separately.
 */
#include "ScaledPlacement.h"

namespace
{
int keepInside (int start, int length, int areaStart, int areaLength)
{
    // The jmax comes last so an oversized length lands on areaStart: length 1200 in 0 to 1000
    // gives at most -200, then 0.
    return juce::jmax (areaStart, juce::jmin (start, areaStart + areaLength - length));
}
} // namespace

juce::Rectangle<int> placeAfterScaleChange (juce::Rectangle<int> before, int newWidth, int newHeight, juce::Rectangle<int> area)
{
    auto centre = before.toDouble().getCentre();
    auto x = juce::roundToInt (centre.x - newWidth / 2.0);
    auto y = juce::roundToInt (centre.y - newHeight / 2.0);

    return { keepInside (x, newWidth, area.getX(), area.getWidth()),
             keepInside (y, newHeight, area.getY(), area.getHeight()),
             newWidth,
             newHeight };
}
