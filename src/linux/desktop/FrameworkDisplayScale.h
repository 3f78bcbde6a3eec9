// Included by the framework's GUI module, ahead of its sources: the scale of
// its displays is ours to set (ScaleFollower, through the global factor).
//
// The framework's own reading of each screen's scale takes the desktop's whole
// factor as it comes (32767 makes windows it cannot paint), else runs dconf and
// gsettings, synchronously, at every refresh of the displays, else rounds the
// screen's DPI. Its call passes the output's name as the C string XRandR gives:
// this overload is the closer match, so the framework's is never called, and its
// displays stay at 1x whatever the desktop publishes.

#pragma once

namespace juce::DisplayHelpers
{
[[maybe_unused]] static double getDisplayScale (const char* /*outputName*/, double /*dpi*/)
{
    return 1.0;
}
} // namespace juce::DisplayHelpers
