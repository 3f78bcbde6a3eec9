// On Windows a console's Ctrl+C reaches the message thread as a quit request,
// as SIGINT does on Linux; once the object is gone it does not. (Run in a
// console of its own: scripts/check-windows.sh gives it a terminal. Wine
// generates no Ctrl+Break.)

#include "session/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>

#include <windows.h>

namespace
{
std::atomic<bool> heardByTheTest { false };

// Messages until the condition holds, for at most ten seconds.
bool deliverUntil (const std::function<bool()>& condition)
{
    auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return condition();
}
} // namespace

TEST (QuitSignalsOnWindows, ConsoleInterruptsBecomeAQuitOnTheMessageThread)
{
    if (GetConsoleWindow() == nullptr && ! AllocConsole())
        GTEST_SKIP() << "no console to interrupt";

    // Under the one being tested: it hears what that one leaves (the default
    // would end the process).
    auto testHandler = [] (DWORD) -> BOOL
    {
        heardByTheTest = true;
        return TRUE;
    };
    SetConsoleCtrlHandler (testHandler, TRUE);

    int quits = 0;
    bool onMessageThread = false;

    {
        QuitSignals signals ([&]
                             {
                                 ++quits;
                                 onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); });

        ASSERT_TRUE (GenerateConsoleCtrlEvent (CTRL_C_EVENT, 0));
        EXPECT_TRUE (deliverUntil ([&]
                                   { return quits > 0; }));
        EXPECT_EQ (quits, 1);
        EXPECT_TRUE (onMessageThread);
        EXPECT_FALSE (heardByTheTest) << "taken, it goes no further";
    }

    // Gone: the next one passes to the test's handler, and no quit comes with it
    // (one posted on the way would be delivered before the handler's mark).
    ASSERT_TRUE (GenerateConsoleCtrlEvent (CTRL_C_EVENT, 0));
    EXPECT_TRUE (deliverUntil ([]
                               { return heardByTheTest.load(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (quits, 1);
    SetConsoleCtrlHandler (testHandler, FALSE);
}
