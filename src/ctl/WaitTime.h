#pragma once

#include <juce_core/juce_core.h>

/** How long tamrinctl waits in all for the session bus, the open window or
    the settings' lock: a window that answers at all answers at once; a hung
    one, a hung bus or a held lock must not hang a script.
*/
constexpr int waitSeconds = 5;

/** The wait as the messages and --help say it: "5 s". */
inline juce::String waitInWords() { return juce::String (waitSeconds) + " s"; }
