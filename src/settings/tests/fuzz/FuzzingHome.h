#pragma once

#include "testing/TemporaryHome.h"

#include <cstdlib>

/** Once per fuzzing process: the framework, without any display, as in the
    in-process tests, and a temporary HOME that goes when the process ends.

    Neither is ever deleted: libFuzzer ends the process with exit(), and the
    framework's shutdown would then run after its own statics were destroyed.
*/
inline TemporaryHome& startFuzzing()
{
    setenv ("DISPLAY", ":-1", 1);

    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);

    static auto* home = new TemporaryHome();
    std::atexit ([]
                 { home->getFolder().deleteRecursively(); });

    return *home;
}
