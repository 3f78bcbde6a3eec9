// The save at quit on Windows, through real files in a temporary %APPDATA%:
// the same rules as on Linux, where the system decides how a file is put in place.

#include "settings/tests/FirstRunSettings.h"
#include "settings/tests/SettingsRun.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
/** What shows whether a file was rewritten: its bytes, its file index and its last write. */
struct FileState
{
    juce::String text;
    // The file's number on its volume. Writing into a file in place keeps it, while another file
    // put under the same name normally brings its own.
    juce::uint64 index = 0;
    juce::uint64 written = 0;

    static FileState of (const juce::File& file)
    {
        FileState state;
        // Access 0 is enough to query the file's details without opening its data, and full
        // sharing keeps this handle from failing when another one is open for writing or deleting.
        auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);

        // A path that cannot be opened gives the empty state: no text and both numbers 0. A folder
        // ends here too, since CreateFileW opens one only with FILE_FLAG_BACKUP_SEMANTICS.
        if (handle == INVALID_HANDLE_VALUE)
            return state;

        BY_HANDLE_FILE_INFORMATION info = {};

        if (GetFileInformationByHandle (handle, &info))
        {
            // Widened before the shift, as shifting a 32-bit value by 32 is undefined. A high half
            // of 1 and a low half of 5 give 4294967301.
            state.index = ((juce::uint64) info.nFileIndexHigh << 32) | info.nFileIndexLow;
            state.written = ((juce::uint64) info.ftLastWriteTime.dwHighDateTime << 32) | info.ftLastWriteTime.dwLowDateTime;
        }

        CloseHandle (handle);
        state.text = file.loadFileAsString();
        return state;
    }

    // Equal text alone would not do: a save that writes the same bytes again shows only in the
    // index or the last write.
    bool operator== (const FileState& other) const { return text == other.text && index == other.index && written == other.written; }
};

// Lists the folder in two passes. On Windows a leading dot does not hide a file, so such a name
// can turn up in both and is added once.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        names.add (entry.getFile().getFileName());

    // Hidden ones too: a new file left beside would start with a dot, or be hidden.
    for (auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFilesAndDirectories))
        names.addIfNotAlreadyThere (entry.getFile().getFileName());

    // Directory order is not fixed; sorted names can be compared with a literal list.
    names.sort (false);
    return names;
}

void setReadOnly (const juce::File& file, bool readOnly)
{
    auto path = file.getFullPathName().toWideCharPointer();
    auto attributes = GetFileAttributesW (path);
    // Changes the one bit and keeps the rest: attributes 0x21 become 0x20 when read-only is
    // cleared.
    SetFileAttributesW (path, readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~(DWORD) FILE_ATTRIBUTE_READONLY);
}
} // namespace

class SaveOnWindows : public SettingsRunTest
{
protected:
    juce::File file() const { return home.getSettingsFile(); }

    const juce::String handMade = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!-- edited by hand -->\n"
                                  "<PROPERTIES>\n"
                                  "\t<VALUE name=\"StereoMode\" val=\"0\"/>\n"
                                  "\t<VALUE name=\"VolumeMix\" val=\"7\"/>\n"
                                  "\t<VALUE name=\"VolumeCh1\" val=\"3\"/>\n"
                                  "\t<VALUE name=\"VolumeCh2\" val=\"10\"/>\n"
                                  "</PROPERTIES>";

    // Dates the file three days back, so that a rewrite during the test gets a clearly different
    // last write, however fast the test runs.
    void writeAged (const juce::String& text) const
    {
        home.writeSettings (text);
        file().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (3));
    }
};

TEST_F (SaveOnWindows, FirstRunWritesTheFourEntriesInAppDataAtQuitAndNothingBefore)
{
    auto routing = start();
    EXPECT_EQ (store->getFile(), file());
    EXPECT_FALSE (file().getParentDirectory().exists()) << "nothing is written on reading";

    EXPECT_TRUE (end (routing).wasOk());
    EXPECT_EQ (file().loadFileAsString().toStdString(), firstRunFile);
    EXPECT_EQ (namesIn (file().getParentDirectory()), juce::StringArray ("VantrelTamrin.settings"));
}

TEST_F (SaveOnWindows, ARunThatChangesNothingLeavesTheFileUntouched)
{
    writeAged (handMade);
    auto before = FileState::of (file());

    auto routing = start();
    // Shows that the file was really read: the default is true, and handMade holds 0.
    EXPECT_FALSE (routing.stereoMode);
    EXPECT_TRUE (end (routing).wasOk());

    EXPECT_TRUE (FileState::of (file()) == before) << "the file was rewritten";
}

TEST_F (SaveOnWindows, AChangeReplacesTheFileWholeAndLeavesNothingBeside)
{
    writeAged (handMade);
    auto before = FileState::of (file());

    auto routing = start();
    routing.volumeMix = 9;
    EXPECT_TRUE (end (routing).wasOk());

    auto after = FileState::of (file());
    EXPECT_TRUE (after.text.contains ("<VALUE name=\"VolumeMix\" val=\"9\"/>")) << after.text;
    // The entry that was not changed must come through the save with its value from the file.
    EXPECT_TRUE (after.text.contains ("<VALUE name=\"VolumeCh2\" val=\"10\"/>")) << after.text;
    EXPECT_NE (after.written, before.written);
    EXPECT_EQ (namesIn (file().getParentDirectory()), juce::StringArray ("VantrelTamrin.settings"));
}

TEST_F (SaveOnWindows, AnUnreadableFileIsKeptBesideTheNewOne)
{
    // Plain lines instead of XML. The StereoMode=0 in them must not be picked up, so the run has
    // to start with stereo on.
    writeAged ("VolumeMix=5\nStereoMode=0\n");

    auto routing = start();
    EXPECT_TRUE (routing.stereoMode) << "the defaults";
    EXPECT_TRUE (end (routing).wasOk());

    EXPECT_EQ (file().loadFileAsString().toStdString(), firstRunFile);
    EXPECT_EQ (file().getSiblingFile ("VantrelTamrin.settings.unreadable").loadFileAsString(), "VolumeMix=5\nStereoMode=0\n");
}

TEST_F (SaveOnWindows, ARefusedSaveLeavesTheFileAsItWasAndSaysWhy)
{
    struct Case
    {
        const char* what;
        // The first brings about the obstacle once the file is written; the second removes it, so
        // that the next case can write its file at the same path.
        std::function<void (const juce::File&)> prepare, undo;
        const char* reason;
    };

    const Case cases[] = {
        { "a read-only file", [] (const juce::File& f)
          { setReadOnly (f, true); },
          [] (const juce::File& f)
          { setReadOnly (f, false); },
          "read-only" },
        { "a folder in its place", [] (const juce::File& f)
          { f.deleteFile(); f.createDirectory(); },
          [] (const juce::File& f)
          { f.deleteRecursively(); },
          "is a folder, not a file" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeAged (handMade);
        c.prepare (file());
        // Taken after the obstacle is in place, because preparing it may itself replace what is at
        // the path.
        auto before = FileState::of (file());

        auto routing = start();
        // Differs from the 7 in handMade and from the default 0, so the save has something to
        // write in both cases; an unchanged run leaves the file alone.
        routing.volumeMix = 1;
        auto saved = end (routing);

        EXPECT_TRUE (saved.failed());
        EXPECT_TRUE (saved.getErrorMessage().contains (c.reason)) << saved.getErrorMessage();
        EXPECT_TRUE (FileState::of (file()) == before) << "it was written all the same";
        // Holds for both cases, as the folder bears the file's name. A temporary file or a copy
        // left by the failed save would add a second name.
        EXPECT_EQ (namesIn (file().getParentDirectory()), juce::StringArray ("VantrelTamrin.settings"));

        c.undo (file());
    }
}
