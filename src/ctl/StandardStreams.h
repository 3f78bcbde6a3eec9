#pragma once

#include <juce_core/juce_core.h>

/** Gives each standard stream that was closed when the program started a
    stand-in on which its use fails (/dev/null, opened the other way round),
    so that no file the program opens later takes its number and receives
    what was meant for the terminal. Call it before anything opens a file.
*/
void occupyClosedStandardStreams();

/** Flushes standard output: the C++ stream and the C buffer beneath it.
    Empty when everything written reached it; otherwise why not, in the
    system's words ("No space left on device").
*/
juce::String finishStandardOutput();
