// A launch's startup id as launchers write it: the time of the click in it,
// and the message that ends the sequence, escaped as the protocol asks.

#include "linux/instance/StartupNotification.h"

#include <gtest/gtest.h>

namespace
{
struct StartupIdCase
{
    const char* id;
    juce::uint32 timestamp;
    const char* removeMessage;
};

// clang-format off
const StartupIdCase startupIdCases[] = {
    { "openbox-1234-host-5_TIME123456",                       123456,      "remove: ID=openbox-1234-host-5_TIME123456" },
    { "gnome-shell/Tamrin Mirovel/2345-1-host_TIME987654321", 987654321,   "remove: ID=gnome-shell/Tamrin\\ Mirovel/2345-1-host_TIME987654321" },
    { "a\"quoted\" and back\\slashed_TIME7",                  7,           "remove: ID=a\\\"quoted\\\"\\ and\\ back\\\\slashed_TIME7" },
    { "the last one counts_TIME1_TIME2",                      2,           "remove: ID=the\\ last\\ one\\ counts_TIME1_TIME2" },
    { "xfce4-panel-3_TIME4294967295",                         4294967295u, "remove: ID=xfce4-panel-3_TIME4294967295" },
    { "beyond-32-bits_TIME4294967296",                        0,           "remove: ID=beyond-32-bits_TIME4294967296" },
    { "no-time-at-all",                                       0,           "remove: ID=no-time-at-all" },
    { "an-empty-time_TIME",                                   0,           "remove: ID=an-empty-time_TIME" },
    { "letters-after-the-time_TIME12ab",                      0,           "remove: ID=letters-after-the-time_TIME12ab" },
    { "a-sign_TIME-5",                                        0,           "remove: ID=a-sign_TIME-5" },
    { "\xc3\xa9t\xc3\xa9_TIME9",                              9,           "remove: ID=\xc3\xa9t\xc3\xa9_TIME9" },
};
// clang-format on
} // namespace

TEST (StartupId, GivesTheLaunchTimeAndTheMessageThatEndsIt)
{
    for (auto& c : startupIdCases)
    {
        auto id = juce::String::fromUTF8 (c.id);
        SCOPED_TRACE (c.id);
        EXPECT_EQ (StartupNotification::getTimestamp (id), c.timestamp);
        EXPECT_EQ (StartupNotification::getRemoveMessage (id).toStdString(), c.removeMessage);
    }
}

TEST (StartupId, IsTakenOutOfTheEnvironment)
{
    setenv ("DESKTOP_STARTUP_ID", "launcher-1_TIME42", 1);

    EXPECT_EQ (StartupNotification::takeStartupId(), "launcher-1_TIME42");
    EXPECT_EQ (std::getenv ("DESKTOP_STARTUP_ID"), nullptr) << "a program started from here would end the sequence";
    EXPECT_EQ (StartupNotification::takeStartupId(), "") << "without one";
}
