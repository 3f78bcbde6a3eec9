#pragma once

// The Windows version of src/testing/TemporaryHome.h, found first on the
// include path of the tests built for Windows.

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <windows.h>

/** Points the user's application data (%APPDATA%, which the system reads
    from the user's shell folders in the registry) at a fresh empty folder for
    the life of the object, so that the settings store reads and writes real
    files without touching the real ones.
*/
class TemporaryHome
{
public:
    TemporaryHome()
    {
        previous = getShellFolder (L"AppData");
        previousLocal = getShellFolder (L"Local AppData");

        folder.getChildFile ("AppData/Roaming").createDirectory();
        folder.getChildFile ("AppData/Local").createDirectory();
        setShellFolder (L"AppData", folder.getChildFile ("AppData/Roaming").getFullPathName());
        setShellFolder (L"Local AppData", folder.getChildFile ("AppData/Local").getFullPathName());

        // Where the system takes %APPDATA% (or the local one, the instance lock's) from
        // elsewhere, no test may go on to write there.
        if (! juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).isAChildOf (folder) || ! juce::File::getSpecialLocation (juce::File::windowsLocalAppData).isAChildOf (folder))
            throw std::runtime_error ("the user's application data do not follow the user's shell folders here");
    }

    ~TemporaryHome()
    {
        if (previous.isNotEmpty())
            setShellFolder (L"AppData", previous);
        if (previousLocal.isNotEmpty())
            setShellFolder (L"Local AppData", previousLocal);
        folder.deleteRecursively();
    }

    juce::File getFolder() const { return folder; }

    /** The user settings file, where the framework puts it on Windows. */
    juce::File getSettingsFile() const { return folder.getChildFile ("AppData/Roaming/Vantrel/VantrelTamrin.settings"); }

    /** Writes the text byte for byte, line ends as given. */
    void writeSettings (const juce::String& text) const
    {
        getSettingsFile().getParentDirectory().createDirectory();
        getSettingsFile().replaceWithText (text, false, false, nullptr);
    }

private:
    static constexpr const wchar_t* shellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

    static juce::String getShellFolder (const wchar_t* name)
    {
        wchar_t old[MAX_PATH] = {};
        DWORD size = sizeof (old);

        if (RegGetValueW (HKEY_CURRENT_USER, shellFolders, name, RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, old, &size) == ERROR_SUCCESS)
            return old;

        return {};
    }

    static void setShellFolder (const wchar_t* name, const juce::String& path)
    {
        auto bytes = (DWORD) (((size_t) path.length() + 1) * sizeof (wchar_t));
        RegSetKeyValueW (HKEY_CURRENT_USER, shellFolders, name, REG_EXPAND_SZ, path.toWideCharPointer(), bytes);
    }

    juce::String previous, previousLocal;
    juce::File folder { juce::File::createTempFile ("home") };
};
