#include "StartupNotification.h"

#include <cstdlib>

// Windows has no launch sequence to end: a launcher's busy cursor stops once
// the program waits for input. The id is still taken out of the environment,
// so that no program started from here inherits a launch that was not its own.
std::string StartupNotification::takeStartupId()
{
    auto startupId = juce::SystemStats::getEnvironmentVariable ("DESKTOP_STARTUP_ID", {});
    _wputenv_s (L"DESKTOP_STARTUP_ID", L"");
    return startupId.toStdString();
}

juce::uint32 StartupNotification::getTimestamp (const std::string& id)
{
    auto startupId = juce::String::fromUTF8 (id.data(), (int) id.size());
    auto at = startupId.lastIndexOf ("_TIME");

    if (at < 0)
        return 0;

    auto digits = startupId.substring (at + 5);

    if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
        return 0;

    auto time = digits.getLargeIntValue();
    return time <= 0xffffffff ? (juce::uint32) time : 0;
}

std::string StartupNotification::getRemoveMessage (const std::string& startupId)
{
    std::string escaped;

    for (auto c : startupId)
    {
        if (c == ' ' || c == '"' || c == '\\')
            escaped += '\\';

        escaped += c;
    }

    return "remove: ID=" + escaped;
}

// Here the environment gives the id as text already.
juce::String StartupNotification::toValidUtf8 (const std::string& startupId)
{
    return juce::String::fromUTF8 (startupId.data(), (int) startupId.size());
}

void StartupNotification::identify (juce::Component&, const std::string&) {}

void StartupNotification::complete (const std::string&) {}
