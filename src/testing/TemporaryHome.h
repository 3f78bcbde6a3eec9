#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <sys/stat.h>

/** Points HOME at a fresh empty folder for the life of the object, so that the
    settings store reads and writes real files without touching the real home.
*/
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (auto* old = std::getenv ("HOME"))
            previous = old;

        // The user's alone, as a home or a runtime folder is: tests use it as either.
        folder.createDirectory();
        chmod (folder.getFullPathName().toRawUTF8(), 0700);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File getFolder() const { return folder; }

    /** The user settings file, where the framework puts it on Linux. */
    juce::File getSettingsFile() const { return folder.getChildFile ("Vantrel/VantrelTamrin.settings"); }

    /** Writes the text byte for byte, line ends as given. */
    void writeSettings (const juce::String& text) const
    {
        getSettingsFile().getParentDirectory().createDirectory();
        getSettingsFile().replaceWithText (text, false, false, nullptr);
    }

private:
    juce::String previous;
    juce::File folder { juce::File::createTempFile ("home") };
};
