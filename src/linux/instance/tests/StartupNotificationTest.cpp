// A launch's startup id as launchers write it: the time of the click in it,
// and the message that ends the sequence, escaped as the protocol asks.

#include "linux/instance/StartupNotification.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
#include <windows.h>
#endif

namespace
{
struct StartupIdCase
{
    const char* id;
    // 0 where the id holds no usable time.
    juce::uint32 timestamp;
    const char* removeMessage;
};

// clang-format off
const StartupIdCase startupIdCases[] = {
    { "openbox-1234-host-5_TIME123456",                       123456,      "remove: ID=openbox-1234-host-5_TIME123456" },
    { "gnome-shell/Test Program/2345-1-host_TIME987654321", 987654321,   "remove: ID=gnome-shell/Test\\ Program/2345-1-host_TIME987654321" },
    { "a\"quoted\" and back\\slashed_TIME7",                  7,           "remove: ID=a\\\"quoted\\\"\\ and\\ back\\\\slashed_TIME7" },
    { "the last one counts_TIME1_TIME2",                      2,           "remove: ID=the\\ last\\ one\\ counts_TIME1_TIME2" },
    { "xfce4-panel-3_TIME4294967295",                         4294967295u, "remove: ID=xfce4-panel-3_TIME4294967295" },
    { "beyond-32-bits_TIME4294967296",                        0,           "remove: ID=beyond-32-bits_TIME4294967296" },
    { "no-time-at-all",                                       0,           "remove: ID=no-time-at-all" },
    { "an-empty-time_TIME",                                   0,           "remove: ID=an-empty-time_TIME" },
    { "letters-after-the-time_TIME12ab",                      0,           "remove: ID=letters-after-the-time_TIME12ab" },
    { "a-sign_TIME-5",                                        0,           "remove: ID=a-sign_TIME-5" },
    { "\xc3\xa9t\xc3\xa9_TIME9",                              9,           "remove: ID=\xc3\xa9t\xc3\xa9_TIME9" },
    { "not-utf8-\xff\xfe x_TIME77",                          77,          "remove: ID=not-utf8-\xff\xfe\\ x_TIME77" },
};
// clang-format on
} // namespace

TEST (StartupId, GivesTheLaunchTimeAndTheMessageThatEndsIt)
{
    for (auto& c : startupIdCases)
    {
        // Bytes and not a juce::String, as the last row is not valid UTF-8 and has to come through
        // unchanged.
        std::string id (c.id);
        SCOPED_TRACE (c.id);
        // The digits after the last _TIME count, and they must run to the end of the id:
        // _TIME1_TIME2 gives 2, while _TIME12ab, _TIME-5 and a bare _TIME give 0. The range is 32
        // bits: 4294967295 is still a time, 4294967296 gives 0.
        EXPECT_EQ (StartupNotification::getTimestamp (id), c.timestamp);
        // A space, a double quote and a backslash each get a backslash in front; the other bytes
        // in these rows pass as they are, valid UTF-8 or not.
        EXPECT_EQ (StartupNotification::getRemoveMessage (id), c.removeMessage);
    }
}

// D-Bus strings must be valid UTF-8, so a byte that is not part of a valid sequence becomes one
// underscore, and valid text is left alone. In the row that starts with "cut-", the two bytes of
// an unfinished character give two underscores, which with the one before TIME make three.
TEST (StartupId, ReachesTheBusAsValidUtf8WithItsTime)
{
    // clang-format off
    const std::pair<std::string, std::string> cases[] = {
        { "launcher-1_TIME42",                        "launcher-1_TIME42" },
        { "\xc3\xa9t\xc3\xa9 \xe2\x82\xac\xf0\x9f\x8e\xb8_TIME9", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac\xf0\x9f\x8e\xb8_TIME9" },
        { "bytes-\xff\xfe_TIME77",                  "bytes-___TIME77" },
        { "cut-\xe2\x82_TIME5",                     "cut-___TIME5" },
        { "overlong-\xc0\xaf",                      "overlong-__" },
        { "last-\xc3",                               "last-_" },
    };
    // clang-format on

    for (auto& [id, text] : cases)
    {
        SCOPED_TRACE (id);
        auto carried = StartupNotification::toValidUtf8 (id);
        EXPECT_EQ (carried.toStdString(), text);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (carried.toRawUTF8(), (int) carried.getNumBytesAsUTF8()));
        // The replacement must not cost the launch its time: bytes-___TIME77 still ends in
        // _TIME77. Ids without a time give 0 on both sides.
        EXPECT_EQ (StartupNotification::getTimestamp (carried.toStdString()), StartupNotification::getTimestamp (id));
    }
}

namespace
{
// The environment that a program started from here would inherit, and end the sequence with.
#if JUCE_WINDOWS
// Windows keeps the environment as UTF-16: the id's bytes are its UTF-8.
const std::pair<const wchar_t*, std::string> environmentCases[] = {
    { L"launcher-1_TIME42", "launcher-1_TIME42" },
    { L"\u00e9t\u00e9 \u20ac_TIME7", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac_TIME7" },
};

void giveStartupId (const wchar_t* id) { _wputenv_s (L"DESKTOP_STARTUP_ID", id); }

// The C runtime keeps its own copy of the environment beside the process's, so the variable must
// be gone from both. Asked with no buffer, GetEnvironmentVariableW gives the size needed, or 0 if
// there is no such variable.
bool hasStartupId() { return GetEnvironmentVariableW (L"DESKTOP_STARTUP_ID", nullptr, 0) != 0 || _wgetenv (L"DESKTOP_STARTUP_ID") != nullptr; }
#else
// The second row is not valid UTF-8: its bytes come back as given, without toValidUtf8's
// underscores.
const std::pair<const char*, std::string> environmentCases[] = {
    { "launcher-1_TIME42", "launcher-1_TIME42" },
    { "bytes-\xff\xfe_TIME7", "bytes-\xff\xfe_TIME7" },
};

void giveStartupId (const char* id) { setenv ("DESKTOP_STARTUP_ID", id, 1); }

bool hasStartupId() { return std::getenv ("DESKTOP_STARTUP_ID") != nullptr; }
#endif
} // namespace

TEST (StartupId, IsTakenOutOfTheEnvironmentAsItsBytes)
{
    for (auto& [given, taken] : environmentCases)
    {
        SCOPED_TRACE (taken);
        giveStartupId (given);

        EXPECT_EQ (StartupNotification::takeStartupId(), taken);
        // Looked at before the second take, so that it is the first one that must have cleared the
        // variable.
        EXPECT_FALSE (hasStartupId()) << "a program started from here would end the sequence";
        EXPECT_EQ (StartupNotification::takeStartupId(), "") << "without one";
    }
}
