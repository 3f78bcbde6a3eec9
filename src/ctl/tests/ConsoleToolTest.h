#pragma once

#include "ctl/Tamrinctl.h"
#include "testing/RecordingMidiPorts.h"
#include "testing/SettingsFiles.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sstream>

using Bytes = std::vector<std::string>;

// What the panel sends when it connects, for the values named.
inline Bytes stereoMixSet (int mix)
{
    auto level = juce::String::toHexString (mix).paddedLeft ('0', 2).toUpperCase().toStdString();
    return { "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 " + level };
}

inline Bytes splitSet (int channel1, int channel2)
{
    auto hex = [] (int level)
    { return juce::String::toHexString (level).paddedLeft ('0', 2).toUpperCase().toStdString(); };
    return { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 " + hex (channel1), "B0 63 01", "B0 62 0B", "B0 06 " + hex (channel2) };
}

inline juce::String stored (const char* mix, const char* channel1, const char* channel2, const char* stereoMode)
{
    return settingsXml ({ { "VolumeMix", mix }, { "VolumeCh1", channel1 }, { "VolumeCh2", channel2 }, { "StereoMode", stereoMode } });
}

/** tamrinctl in process: a temporary HOME for the settings and the instance
    lock, ports that record every byte, and its two output streams.
*/
class Tamrinctl : public ::testing::Test
{
protected:
    TemporaryHome home;
    juce::String previousRuntimeFolder = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    RecordingMidiPorts ports;
    std::ostringstream out, err;

    juce::String previousBus = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {});

    void SetUp() override
    {
        // The instance lock lives here too, away from any real window's, and no
        // session bus is found: a window running on this desktop is not reached.
        setenv ("XDG_RUNTIME_DIR", home.getFolder().getFullPathName().toRawUTF8(), 1);
        unsetenv ("DBUS_SESSION_BUS_ADDRESS");
    }

    void TearDown() override
    {
        setenv ("XDG_RUNTIME_DIR", previousRuntimeFolder.toRawUTF8(), 1);

        if (previousBus.isNotEmpty())
            setenv ("DBUS_SESSION_BUS_ADDRESS", previousBus.toRawUTF8(), 1);
    }

    /** Runs the command line as a shell would split it: at spaces, with '' as an empty argument. */
    int run (const juce::String& commandLine)
    {
        auto tokens = juce::StringArray::fromTokens (commandLine, " ", "'");
        tokens.removeEmptyStrings();

        juce::StringArray arguments;

        for (auto& token : tokens)
            arguments.add (token.unquoted());

        return runTamrinctl (arguments, ports, out, err);
    }

    juce::String opened() const
    {
        for (auto& e : ports.events)
            if (e.rfind ("open ", 0) == 0)
                return e.substr (5);

        return {};
    }
};
