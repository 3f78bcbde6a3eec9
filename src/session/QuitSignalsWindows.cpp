#include "QuitSignals.h"

#include "linux/loop/LoopDescriptor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <windows.h>

// The session's end reaches a window as WM_QUERYENDSESSION, which the
// framework turns into a quit request itself. A console the program was
// started from sends Ctrl+C, Ctrl+Break and its closing on a thread of its
// own: they are passed to the message thread here.
namespace
{
// Read and run on the message thread only, where the object is deleted too.
std::atomic<std::function<void()>*> current { nullptr };
// Set once the quit has run, or the object is gone; one for the process.
HANDLE finished = CreateEventW (nullptr, TRUE, FALSE, nullptr);

// What closing the console, logging off and shutting down leave: the
// process ends soon after this handler returns (five seconds at most).
constexpr DWORD endingPatienceMs = 4500;

BOOL WINAPI forwardConsoleEvent (DWORD event)
{
    if (current.load() == nullptr)
        return FALSE;

    juce::MessageManager::callAsync ([]
                                     {
                                         if (auto* quit = current.load())
                                             (*quit)();

                                         SetEvent (finished); });

    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject (finished, endingPatienceMs);

    return TRUE;
}
} // namespace

// No descriptors on the framework's loop here: the member that would hold one
// stays empty, and this is all its deleter needs.
LoopDescriptor::~LoopDescriptor() = default;

QuitSignals::QuitSignals (std::function<void()> onQuitRequested)
    : onQuit (std::move (onQuitRequested))
{
    ResetEvent (finished);
    current = &onQuit;
    SetConsoleCtrlHandler (forwardConsoleEvent, TRUE);
}

QuitSignals::~QuitSignals()
{
    SetConsoleCtrlHandler (forwardConsoleEvent, FALSE);
    current = nullptr;
    SetEvent (finished);
}
