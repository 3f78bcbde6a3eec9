#pragma once

#include <juce_core/juce_core.h>

#include <streambuf>

/** Gives each standard stream that was closed when the program started a
    stand-in on which its use fails (/dev/null, opened the other way round),
    so that no file the program opens later takes its number and receives
    what was meant for the terminal. Call it before anything opens a file.
*/
void occupyClosedStandardStreams();

/** While it exists, std::cout writes straight to the standard output's file
    descriptor and keeps the reason of the first write that failed: the C
    library's buffer drops that reason with the bytes, at whichever flush
    meets it first (stderr's writes flush stdout, for one).
*/
class StandardOutput final : private std::streambuf
{
public:
    StandardOutput();
    ~StandardOutput() override;

    /** Flushes standard output, this stream and the C library's beneath it.
        Empty when everything written reached it; otherwise why not, in the
        system's words ("No space left on device").
    */
    juce::String finish();

private:
    int_type overflow (int_type c) override;
    int sync() override;

    std::streambuf* previous = nullptr;
    char buffer[4096];
    int error = 0; // errno of the first write that failed
};
