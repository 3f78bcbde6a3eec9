#include "LostDisplay.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace
{
std::atomic<bool> lost { false };
} // namespace

#if JUCE_LINUX

#include "linux/desktop/X11Headers.h"

namespace
{
// Xlib calls this after the framework's I/O error handler, in place of exit(1).
// It refers to nothing that could be gone by then, so it may stay installed
// for as long as the display is open.
void keepRunning (Display*, void*)
{
    lost = true;
}
} // namespace

void LostDisplay::watch()
{
    if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        XSetIOErrorExitHandler (display, keepRunning, nullptr);
    }
}

#else

void LostDisplay::watch()
{
}

#endif

bool LostDisplay::wasLost()
{
    return lost;
}
