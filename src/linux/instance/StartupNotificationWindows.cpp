#include "StartupNotification.h"

#include <cstdlib>

// Windows has no launch sequence to end: a launcher's busy cursor stops once
// the program waits for input. The id is still taken out of the environment,
// so that no program started from here inherits a launch that was not its own.
// Windows keeps the environment as UTF-16: the id's bytes are its UTF-8.
std::string StartupNotification::takeStartupId()
{
    auto startupId = juce::SystemStats::getEnvironmentVariable ("DESKTOP_STARTUP_ID", {}).toStdString();
    _wputenv_s (L"DESKTOP_STARTUP_ID", L"");
    return startupId;
}

juce::uint32 StartupNotification::getTimestamp (const std::string& startupId)
{
    auto at = startupId.rfind ("_TIME");

    if (at == std::string::npos)
        return 0;

    auto digits = startupId.substr (at + 5);

    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of ("0123456789") != std::string::npos)
        return 0;

    auto time = std::stoull (digits);
    return time <= 0xffffffff ? (juce::uint32) time : 0;
}

// Nothing on Windows sends the sequence's messages or carries the id on a bus:
// getRemoveMessage and toValidUtf8 belong to the X11 and bus sides alone.
void StartupNotification::identify (juce::Component&, const std::string&) {}

void StartupNotification::complete (const std::string&) {}
