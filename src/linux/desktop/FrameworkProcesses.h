// Included by the framework's GUI module, after its sources: it starts no
// program to read the desktop's settings.
//
// At every start where no XSETTINGS manager publishes a theme, its dark-mode
// detector runs gsettings for one, synchronously on the message thread, for a
// look the panel does not follow; its reading of the scale would run dconf and
// gsettings (kept out before this, by FrameworkDisplayScale.h). The link sends
// the module's calls of ChildProcess::start (String, int) here (CMakeLists.txt);
// these two are refused, as if the programs were not installed.

#pragma once

extern "C" bool __real__ZN4juce12ChildProcess5startERKNS_6StringEi (juce::ChildProcess*, const juce::String&, int);

extern "C" bool __wrap__ZN4juce12ChildProcess5startERKNS_6StringEi (juce::ChildProcess* process, const juce::String& command, int streamFlags)
{
    if (command.startsWith ("/usr/bin/gsettings ") || command.startsWith ("/usr/bin/dconf "))
        return false;

    return __real__ZN4juce12ChildProcess5startERKNS_6StringEi (process, command, streamFlags);
}
