#include "StartupNotification.h"

#include <cstdlib>

// Windows has no launch sequence to end: a launcher's busy cursor stops once
// the program waits for input. The id is still taken out of the environment,
// so that no program started from here inherits a launch that was not its own.
juce::String StartupNotification::takeStartupId()
{
    auto startupId = juce::SystemStats::getEnvironmentVariable ("DESKTOP_STARTUP_ID", {});
    _wputenv_s (L"DESKTOP_STARTUP_ID", L"");
    return startupId;
}

juce::uint32 StartupNotification::getTimestamp (const juce::String& startupId)
{
    auto at = startupId.lastIndexOf ("_TIME");

    if (at < 0)
        return 0;

    auto digits = startupId.substring (at + 5);

    if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
        return 0;

    auto time = digits.getLargeIntValue();
    return time <= 0xffffffff ? (juce::uint32) time : 0;
}

juce::String StartupNotification::getRemoveMessage (const juce::String& startupId)
{
    juce::String escaped;

    for (auto c : startupId)
    {
        if (c == ' ' || c == '"' || c == '\\')
            escaped << '\\';

        escaped << c;
    }

    return "remove: ID=" + escaped;
}

void StartupNotification::identify (juce::Component&, const juce::String&) {}

void StartupNotification::complete (const juce::String&) {}
