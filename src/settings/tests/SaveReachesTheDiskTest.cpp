/*
 * Defines fsync() and rename() in the test program itself, so that the save's calls land here, are
 * added to a list and then go on to the C library. The list grows only while runAndSave() is
 * saving; at other times the watch pointer is null and both functions just pass the call through.
 * One test reads the order of the list, and the other makes file flushes fail and checks that no
 * rename onto the settings file was tried.
 */
#include "settings/SettingsFileGuard.h"
#include "settings/SettingsSave.h"
#include "settings/StoreOptions.h"
#include "settings/tests/SettingsFiles.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What a power cut needs of the save: the new file on disk before it replaces
// the old one, and the folder's new entry on disk after. Nothing in the files
// shows either, so this test stands between the program and the C library's
// fsync() and rename(), writes down each call, and can make a flush fail as a
// failing disk does.

namespace
{
// For a rename, path is the old name and to is the new one. A flush leaves to empty.
struct DiskCall
{
    enum class Kind
    {
        flushFile,
        flushFolder,
        rename
    };

    Kind kind;
    std::string path, to;
};

struct DiskWatch
{
    std::vector<DiskCall> calls;
    int fileFlushError = 0; // the errno with which each flush of a file fails; 0: none fails
};

std::atomic<DiskWatch*> watch { nullptr };

// Has to be asked at the time of the call: after the rename the descriptor would show the new
// name, and the flush could no longer be matched with the rename's source. The result is empty
// when the name cannot be read.
std::string pathOfDescriptor (int fd)
{
    // "/proc/self/fd/" takes 14 characters and an int at most 11, so 64 leaves room.
    char link[64], path[PATH_MAX];
    std::snprintf (link, sizeof (link), "/proc/self/fd/%d", fd);
    auto length = readlink (link, path, sizeof (path));
    return length > 0 ? std::string (path, (size_t) length) : std::string();
}

// RTLD_NEXT passes over this program's own definitions and finds the library's. Calling fsync() or
// rename() by name in the wrappers would call the wrappers again.
template<typename Function>
Function* next (const char* name)
{
    return reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C" int fsync (int fd)
{
    static auto* libraryFsync = next<int (int)> ("fsync");

    if (auto* w = watch.load())
    {
        struct stat info = {};
        fstat (fd, &info);
        auto isFolder = S_ISDIR (info.st_mode);
        w->calls.push_back ({ isFolder ? DiskCall::Kind::flushFolder : DiskCall::Kind::flushFile, pathOfDescriptor (fd), {} });

        // Folders are exempt, so the error strikes the flush of a file alone. The call is already
        // in the list, and the library is not reached.
        if (! isFolder && w->fileFlushError != 0)
        {
            errno = w->fileFlushError;
            return -1;
        }
    }

    return libraryFsync (fd);
}

extern "C" int rename (const char* from, const char* to) noexcept
{
    static auto* libraryRename = next<int (const char*, const char*)> ("rename");

    // Noted before the library is called, so a rename that then fails is in the list too.
    if (auto* w = watch.load())
        w->calls.push_back ({ DiskCall::Kind::rename, from, to });

    return libraryRename (from, to);
}

class SaveReachesTheDisk : public ::testing::Test
{
protected:
    TemporaryHome home;
    juce::File settingsFile = home.getSettingsFile();
    DiskWatch disk;

    // watch points into this fixture and must not outlive it, even when an exception leaves
    // runAndSave() before its own reset.
    void TearDown() override { watch = nullptr; }

    /** A run that sets the mix level to 4, then the save at its end, with the disk watched. */
    juce::Result runAndSave()
    {
        juce::ApplicationProperties store;
        store.setStorageParameters (makeStoreOptions());
        openUserSettings (store);
        store.getUserSettings()->setValue ("VolumeMix", 4);

        // Set only now, and cleared before the return, so that what opening the store or
        // destroying it does to the disk stays out of the list.
        watch = &disk;
        auto saved = saveUserSettings (store);
        watch = nullptr;
        return saved;
    }

    /** The first call that matches, from the given one on; end() when none does. */
    std::vector<DiskCall>::const_iterator find (std::vector<DiskCall>::const_iterator from, const std::function<bool (const DiskCall&)>& matches) const
    {
        return std::find_if (from, disk.calls.cend(), matches);
    }

    std::string callsSeen() const
    {
        std::string text;

        for (auto& call : disk.calls)
            text += (call.kind == DiskCall::Kind::rename ? "\n  rename " + call.path + " -> " + call.to : "\n  fsync " + call.path);

        return text;
    }
};

TEST_F (SaveReachesTheDisk, TheNewFileIsFlushedBeforeTheRenameAndItsFolderAfter)
{
    auto dotfiles = home.getFolder().getChildFile ("dotfiles");
    auto real = dotfiles.getChildFile ("tamrin.settings");

    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        juce::File replaced;
    };

    const Case cases[] = {
        { "a first save, the folder made", [] {}, settingsFile },
        { "a file replaced", [&]
          { home.writeSettings (settingsXml ({ { "VolumeMix", "7" } })); },
          settingsFile },
        { "a file at the end of a link, in another folder", [&]
          {
              dotfiles.createDirectory();
              real.replaceWithText (settingsXml ({ { "VolumeMix", "7" } }));
              settingsFile.getParentDirectory().createDirectory();
              ASSERT_EQ (symlink (real.getFullPathName().toRawUTF8(), settingsFile.getFullPathName().toRawUTF8()), 0);
          },
          real },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        home.getFolder().deleteRecursively();
        home.getFolder().createDirectory();
        c.arrange();
        // The first two cases replace the same file, so a rename left over from the first would
        // match in the second.
        disk.calls.clear();

        auto saved = runAndSave();
        ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();

        auto target = c.replaced.getFullPathName().toStdString();
        auto intoPlace = find (disk.calls.cbegin(), [&] (const DiskCall& call)
                               { return call.kind == DiskCall::Kind::rename && call.to == target; });
        // Has to stop the test here, since the next check reads intoPlace->path.
        ASSERT_NE (intoPlace, disk.calls.cend()) << "no rename to " << target << callsSeen();

        // The range ends at the rename, so a later flush does not count. The path must be the
        // rename's source, which shows that this very file was flushed.
        auto newFileFlushed = std::any_of (disk.calls.cbegin(), intoPlace, [&] (const DiskCall& call)
                                           { return call.kind == DiskCall::Kind::flushFile && call.path == intoPlace->path; });
        EXPECT_TRUE (newFileFlushed) << "the new file was not flushed before it replaced the old one" << callsSeen();

        auto folder = c.replaced.getParentDirectory().getFullPathName().toStdString();
        // Starts at the rename, so an earlier flush of the folder does not count. In the link case
        // the folder is the real file's, not the link's. The recorded path has its links resolved,
        // so it matches only while the home path contains none.
        auto folderFlushed = find (intoPlace, [&] (const DiskCall& call)
                                   { return call.kind == DiskCall::Kind::flushFolder && call.path == folder; });
        EXPECT_NE (folderFlushed, disk.calls.cend()) << "the folder was not flushed after the rename" << callsSeen();

        EXPECT_EQ (c.replaced.loadFileAsString(), settingsXml ({ { "VolumeMix", "4" } }));
    }
}

TEST_F (SaveReachesTheDisk, AFileThatCannotBeFlushedNeverReplacesTheOldOne)
{
    const auto old = settingsXml ({ { "VolumeMix", "7" } });
    home.writeSettings (old);
    ageFile (settingsFile);
    auto before = FileState::of (settingsFile);
    disk.fileFlushError = EIO;

    auto saved = runAndSave();

    // "Input/output error" is the C library's text for EIO, so the cause of the failed flush has
    // to reach the message.
    EXPECT_EQ (saved.getErrorMessage(), "cannot write in the folder " + settingsFile.getParentDirectory().getFullPathName() + ": Input/output error");
    EXPECT_TRUE (FileState::of (settingsFile) == before) << "the old file was replaced or written";
    // The one entry is the settings file; a leftover temporary file or a copy would make it two.
    EXPECT_EQ (settingsFile.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1) << "something was left beside it";

    auto renamedIntoPlace = std::any_of (disk.calls.cbegin(), disk.calls.cend(), [&] (const DiskCall& call)
                                         { return call.kind == DiskCall::Kind::rename && call.to == settingsFile.getFullPathName().toStdString(); });
    EXPECT_FALSE (renamedIntoPlace);
}
