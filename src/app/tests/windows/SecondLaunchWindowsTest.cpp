// A second launch on Windows brings the open window to the front, restored
// if it was minimised: the window is found among the system's top-level
// windows by its title, its class and its program. (Under Wine the X focus
// does not follow without a window manager, so this is asked of Windows'
// own state, in process.)

#include "app/SecondLaunch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
struct OpenWindow : juce::DocumentWindow
{
    explicit OpenWindow (const juce::String& title)
        : DocumentWindow (title, juce::Colours::lightgrey, DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (false);
        // Under Wine each top-level window takes seconds to go: no shadows, four fewer.
        setDropShadowEnabled (false);
        centreWithSize (300, 200);
        setVisible (true);
    }

    HWND handle() { return (HWND) getWindowHandle(); }
};

void deliverMessages()
{
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace

TEST (SecondLaunchOnWindows, BringsTheOpenWindowToTheFrontRestoredFromMinimised)
{
    OpenWindow open ("Tamrin Mirovel");
    OpenWindow other ("Another program");
    deliverMessages();

    struct Case
    {
        const char* what;
        bool minimised;
    };

    for (auto c : { Case { "behind another window", false }, Case { "minimised", true } })
    {
        SCOPED_TRACE (c.what);
        SetForegroundWindow (other.handle());

        if (c.minimised)
            ShowWindow (open.handle(), SW_MINIMIZE);

        deliverMessages();
        ASSERT_NE (GetForegroundWindow(), open.handle());
        ASSERT_EQ (IsIconic (open.handle()) != 0, c.minimised);

        SecondLaunch::bringTheOpenWindowForward ({}, -1);
        deliverMessages();

        EXPECT_EQ (GetForegroundWindow(), open.handle());
        EXPECT_FALSE (IsIconic (open.handle()));
    }
}

TEST (SecondLaunchOnWindows, AWindowOfTheSameTitleInAnotherProgramIsNotTakenForIt)
{
    // A window of another class (the system's own), with the program's title.
    auto stranger = CreateWindowExW (0, L"STATIC", L"Tamrin Mirovel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (stranger, nullptr);
    OpenWindow other ("Another program");
    SetForegroundWindow (other.handle());
    deliverMessages();

    SecondLaunch::bringTheOpenWindowForward ({}, -1);
    deliverMessages();

    EXPECT_NE (GetForegroundWindow(), stranger);
    DestroyWindow (stranger);
}
