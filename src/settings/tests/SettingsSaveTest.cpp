#include "settings/tests/FirstRunSettings.h"
#include "testing/SettingsFiles.h"
#include "settings/tests/SettingsRun.h"

#include <sched.h>
#include <sys/mount.h>

// The save at the end of an orderly quit: which files are kept before they are
// replaced, and what a save that fails says and leaves behind.

namespace
{
const char* const readableNeedingSave = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                                        "  <VALUE name=\"VolumeMix\" val=\"4\"/>\r\n"
                                        "  <VALUE name=\"Owner\" val=\"me\"/>\r\n"
                                        "</PROPERTIES>\r\n";

const char* const notXml = "VolumeMix=5\nOwner=me\n";

juce::MemoryBlock bytesOf (const std::string& text) { return juce::MemoryBlock (text.data(), text.size()); }

} // namespace

class SettingsSaveTest : public SettingsRunTest
{
protected:
    juce::File folder() const { return home.getSettingsFile().getParentDirectory(); }

    void writeSettingsBytes (const juce::MemoryBlock& bytes)
    {
        folder().createDirectory();
        ASSERT_TRUE (home.getSettingsFile().replaceWithData (bytes.getData(), bytes.getSize()));
    }

    juce::MemoryBlock bytesIn (const juce::String& name) const
    {
        juce::MemoryBlock bytes;
        folder().getChildFile (name).loadFileAsData (bytes);
        return bytes;
    }

    juce::StringArray filesInSettingsFolder() const
    {
        juce::StringArray names;

        for (auto& f : folder().findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        names.sort (false);
        return names;
    }

    /** One run that changes nothing and then quits. */
    juce::Result runAndQuit() { return end (start()); }
};

TEST_F (SettingsSaveTest, AFileTheStoreReadsIsReplacedWithoutACopy)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    // "PROP", the number of entries, then each name and value as text ending in a zero.
    const char binaryFormat[] = "PROP\x02\0\0\0VolumeMix\0"
                                "4\0Owner\0me\0";

    const Case cases[] = {
        { "XML missing a key", bytesOf (readableNeedingSave) },
        { "the framework's binary format", bytesOf (std::string (binaryFormat, sizeof (binaryFormat) - 1)) },
        { "UTF-16", utf16Of (readableNeedingSave) },
        { "empty: nothing to keep", {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettingsBytes (c.bytes);

        EXPECT_TRUE (runAndQuit().wasOk());

        EXPECT_FALSE (bytesIn ("VantrelTamrin.settings") == c.bytes) << "not saved";
        EXPECT_EQ (filesInSettingsFolder(), juce::StringArray ("VantrelTamrin.settings"));
    }
}

TEST_F (SettingsSaveTest, AnEarlierCopyStaysAndTheNewOneIsNumbered)
{
    folder().createDirectory();
    folder().getChildFile ("VantrelTamrin.settings.unreadable").replaceWithText ("kept from before");
    writeSettingsBytes (bytesOf (notXml));

    EXPECT_TRUE (runAndQuit().wasOk());

    EXPECT_EQ (filesInSettingsFolder(), juce::StringArray ({ "VantrelTamrin.settings", "VantrelTamrin.settings.unreadable", "VantrelTamrin.settings.unreadable2" }));
    EXPECT_TRUE (bytesIn ("VantrelTamrin.settings.unreadable") == bytesOf ("kept from before"));
    EXPECT_TRUE (bytesIn ("VantrelTamrin.settings.unreadable2") == bytesOf (notXml));
    EXPECT_EQ (home.getSettingsFile().loadFileAsString(), firstRunFile);
}

TEST_F (SettingsSaveTest, SomethingInTheWayOfTheFileIsNamedAndLeftAlone)
{
    auto settingsFolder = folder();
    auto settingsFile = home.getSettingsFile();

    struct Case
    {
        const char* what;
        juce::File inTheWay;
        juce::String reason;
    };

    const Case cases[] = {
        { "a plain file where the folder should be", settingsFolder, settingsFolder.getFullPathName() + " is a file, not a folder" },
        { "a folder where the file should be", settingsFile.getChildFile ("note"), settingsFile.getFullPathName() + " is a folder, not a file" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settingsFolder.deleteRecursively();
        c.inTheWay.create();
        c.inTheWay.replaceWithText ("mine");
        auto filesBefore = home.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true);

        auto saved = runAndQuit();

        EXPECT_EQ (saved.getErrorMessage(), c.reason);
        EXPECT_EQ (c.inTheWay.loadFileAsString(), "mine");
        EXPECT_EQ (home.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true), filesBefore) << "something was left beside it";
    }
}

//==============================================================================
/** The settings folder on a small file system of its own, seen only by this
    test process (a mount namespace of its own). Where the test may not mount,
    the case is skipped.
*/
class SettingsOnOwnFileSystemTest : public SettingsSaveTest
{
protected:
    bool mounted = false;

    void SetUp() override
    {
        folder().createDirectory();

        // Private propagation keeps the mount out of the machine's own tree.
        if (unshare (CLONE_NEWNS) != 0 || mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || mount ("tmpfs", folder().getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        {
            GTEST_SKIP() << "cannot mount a file system of the test's own (" << strerror (errno) << ")";
        }

        mounted = true;
    }

    void TearDown() override
    {
        SettingsSaveTest::TearDown();

        // The test macro is an if-else of its own.
        if (mounted)
        {
            EXPECT_EQ (umount2 (folder().getFullPathName().toRawUTF8(), MNT_DETACH), 0) << strerror (errno);
        }
    }

    /** Fills the file system, then frees one page: room for one small file. */
    void leaveRoomForOneSmallFile()
    {
        auto filler = folder().getChildFile ("filler");
        juce::MemoryBlock page (4096, true);

        {
            juce::FileOutputStream out (filler);

            while (out.write (page.getData(), page.getSize()) && out.getStatus().wasOk())
                out.flush();
        }

        ASSERT_EQ (truncate (filler.getFullPathName().toRawUTF8(), filler.getSize() - 4096), 0) << strerror (errno);
    }
};

TEST_F (SettingsOnOwnFileSystemTest, AFullDiskIsNamedAndTheFileKeptAsItWasWithoutACopyLeft)
{
    writeSettingsBytes (bytesOf (notXml));
    leaveRoomForOneSmallFile();

    // The copy takes the last room, so the new file meets a full disk.
    auto saved = runAndQuit();

    EXPECT_EQ (saved.getErrorMessage(), "cannot write in the folder " + folder().getFullPathName() + ": No space left on device");
    EXPECT_TRUE (bytesIn ("VantrelTamrin.settings") == bytesOf (notXml));
    EXPECT_EQ (filesInSettingsFolder(), juce::StringArray ({ "VantrelTamrin.settings", "filler" }))
        << "a copy or a temporary file was left";
}

TEST_F (SettingsOnOwnFileSystemTest, AFailedSaveIsNotTriedAgainWhenTheStoreIsDeleted)
{
    writeSettingsBytes (bytesOf (readableNeedingSave));
    ASSERT_EQ (mount (nullptr, folder().getFullPathName().toRawUTF8(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k"), 0) << strerror (errno);

    auto routing = start();
    auto saved = store->write (routing);

    EXPECT_EQ (saved.getErrorMessage(), "cannot write in the folder " + folder().getFullPathName() + ": Read-only file system");

    // Writable again: a second attempt, when the store is deleted, would now succeed.
    ASSERT_EQ (mount (nullptr, folder().getFullPathName().toRawUTF8(), nullptr, MS_REMOUNT, "size=64k"), 0) << strerror (errno);
    store = nullptr;

    EXPECT_TRUE (bytesIn ("VantrelTamrin.settings") == bytesOf (readableNeedingSave)) << "the file was written after the failed save";
}
