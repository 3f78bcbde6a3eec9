#include "SecondLaunch.h"

#include <iostream>

#include <windows.h>

namespace
{
bool isProgramWindow (HWND window, const juce::String& title)
{
    wchar_t text[64] = {};
    wchar_t windowClass[64] = {};

    // The framework's windows are of a class of its own; the title is the program's name.
    if (! IsWindowVisible (window) || GetWindowTextW (window, text, 64) == 0 || GetClassNameW (window, windowClass, 64) == 0)
        return false;

    if (juce::String (text) != title || ! juce::String (windowClass).startsWith ("JUCE_"))
        return false;

    // Of a process of this program, not merely of one with the same title.
    DWORD processId = 0;
    GetWindowThreadProcessId (window, &processId);
    auto process = OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);

    if (process == nullptr)
        return false;

    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    auto named = QueryFullProcessImageNameW (process, 0, image, &size) != 0;
    CloseHandle (process);

    auto own = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();
    return named && juce::File (juce::String (image)).getFileName().equalsIgnoreCase (own);
}

HWND findTheOpenWindow (const juce::String& title)
{
    struct Search
    {
        const juce::String& title;
        HWND found = nullptr;
    } search { title };

    EnumWindows ([] (HWND window, LPARAM into) -> BOOL
                 {
                     auto& s = *reinterpret_cast<Search*> (into);

                     if (! isProgramWindow (window, s.title))
                         return TRUE;

                     s.found = window;
                     return FALSE; },
                 reinterpret_cast<LPARAM> (&search));
    return search.found;
}
} // namespace

// The user launched this process, so it may give the foreground away: to the
// open window's process first (which may then activate itself too), then to
// the window, restored if it was minimised. Nothing here waits, so neither the
// startup id (Windows has no sequence to end) nor the quit pipe is needed.
void SecondLaunch::bringTheOpenWindowForward (const ProgramIdentity& program, const std::string&, int)
{
    auto window = findTheOpenWindow (program.name);

    if (window == nullptr)
    {
        std::cerr << program.name << ": a window is already open; it cannot be brought to the front: it was not found" << std::endl;
        return;
    }

    DWORD processId = 0;
    GetWindowThreadProcessId (window, &processId);
    AllowSetForegroundWindow (processId);

    if (IsIconic (window))
        ShowWindow (window, SW_RESTORE);

    if (! SetForegroundWindow (window))
        std::cerr << program.name << ": a window is already open; Windows did not let it come to the front" << std::endl;
}
