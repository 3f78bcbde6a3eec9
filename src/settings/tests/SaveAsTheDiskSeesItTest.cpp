#include "settings/SettingsFileGuard.h"
#include "settings/SettingsSave.h"
#include "settings/StoreOptions.h"
#include "testing/SettingsFiles.h"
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
// the old one, and the folder's new entry on disk after; and, for a private
// file, that its new contents are never where others may read them. Nothing in
// the files afterwards shows any of it, so these tests stand between the
// program and the C library's fsync() and rename(), write down each call and
// what others could see of the file then, and can make a flush fail as a
// failing disk does.

namespace
{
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
    bool othersMayRead = false; // a file flushed with its contents complete: readable, and reachable, by others than its owner
};

struct DiskWatch
{
    std::vector<DiskCall> calls;
    std::function<bool (const std::string& path)> flushFails; // of a file, with EIO; none when empty
};

std::atomic<DiskWatch*> watch { nullptr };

std::string pathOfDescriptor (int fd)
{
    char link[64], path[PATH_MAX];
    std::snprintf (link, sizeof (link), "/proc/self/fd/%d", fd);
    auto length = readlink (link, path, sizeof (path));
    return length > 0 ? std::string (path, (size_t) length) : std::string();
}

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
        struct stat info = {}, folder = {};
        fstat (fd, &info);
        auto isFolder = S_ISDIR (info.st_mode);
        auto path = pathOfDescriptor (fd);
        stat (path.substr (0, path.rfind ('/')).c_str(), &folder);
        auto othersMayRead = ! isFolder && (info.st_mode & (S_IRGRP | S_IROTH)) != 0 && (folder.st_mode & (S_IXGRP | S_IXOTH)) != 0;
        w->calls.push_back ({ isFolder ? DiskCall::Kind::flushFolder : DiskCall::Kind::flushFile, path, {}, othersMayRead });

        if (! isFolder && w->flushFails != nullptr && w->flushFails (w->calls.back().path))
        {
            errno = EIO;
            return -1;
        }
    }

    return libraryFsync (fd);
}

extern "C" int rename (const char* from, const char* to) noexcept
{
    static auto* libraryRename = next<int (const char*, const char*)> ("rename");

    if (auto* w = watch.load())
        w->calls.push_back ({ DiskCall::Kind::rename, from, to, false });

    return libraryRename (from, to);
}

class SaveAsTheDiskSeesIt : public ::testing::Test
{
protected:
    TemporaryHome home;
    juce::File settingsFile = home.getSettingsFile();
    DiskWatch disk;

    void TearDown() override { watch = nullptr; }

    /** A run that sets the mix level to 4, then the save at its end, with the disk watched. */
    juce::Result runAndSave()
    {
        juce::ApplicationProperties store;
        store.setStorageParameters (makeStoreOptions());
        openUserSettings (store);
        store.getUserSettings()->setValue ("VolumeMix", 4);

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

TEST_F (SaveAsTheDiskSeesIt, TheNewFileIsFlushedBeforeTheRenameAndItsFolderAfter)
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
        disk.calls.clear();

        auto saved = runAndSave();
        ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();

        auto target = c.replaced.getFullPathName().toStdString();
        auto intoPlace = find (disk.calls.cbegin(), [&] (const DiskCall& call)
                               { return call.kind == DiskCall::Kind::rename && call.to == target; });
        ASSERT_NE (intoPlace, disk.calls.cend()) << "no rename to " << target << callsSeen();

        auto newFileFlushed = std::any_of (disk.calls.cbegin(), intoPlace, [&] (const DiskCall& call)
                                           { return call.kind == DiskCall::Kind::flushFile && call.path == intoPlace->path; });
        EXPECT_TRUE (newFileFlushed) << "the new file was not flushed before it replaced the old one" << callsSeen();

        auto folder = c.replaced.getParentDirectory().getFullPathName().toStdString();
        auto folderFlushed = find (intoPlace, [&] (const DiskCall& call)
                                   { return call.kind == DiskCall::Kind::flushFolder && call.path == folder; });
        EXPECT_TRUE (folderFlushed != disk.calls.cend()) << "the folder was not flushed after the rename" << callsSeen();

        EXPECT_EQ (c.replaced.loadFileAsString(), settingsXml ({ { "VolumeMix", "4" } }));
    }
}

TEST_F (SaveAsTheDiskSeesIt, AFileThatCannotBeFlushedNeverReplacesTheOldOne)
{
    auto folder = settingsFile.getParentDirectory().getFullPathName();
    auto finalName = "/" + settingsFile.getFileName().toStdString();

    struct Case
    {
        const char* what;
        std::function<bool (const std::string&)> flushFails;
        juce::String reason;
    };

    const Case cases[] = {
        { "a failing disk: no file can be flushed", [] (const std::string&)
          { return true; },
          "cannot write in the folder " + folder + ": Input/output error" },
        // The framework's own temporary files have names of their own; the new
        // file has its final name, in a folder of its own, before it is moved.
        { "only the complete new file cannot be flushed", [&] (const std::string& path)
          { return path.size() > finalName.size() && path.compare (path.size() - finalName.size(), finalName.size(), finalName) == 0; },
          "the new file cannot be flushed to disk: Input/output error" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        home.getFolder().deleteRecursively();
        home.getFolder().createDirectory();
        home.writeSettings (settingsXml ({ { "VolumeMix", "7" } }));
        ageFile (settingsFile);
        auto before = FileState::of (settingsFile);
        disk.calls.clear();
        disk.flushFails = c.flushFails;

        auto saved = runAndSave();

        EXPECT_EQ (saved.getErrorMessage(), c.reason) << callsSeen();
        EXPECT_TRUE (FileState::of (settingsFile) == before) << "the old file was replaced or written";
        EXPECT_EQ (settingsFile.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1) << "something was left beside it";

        auto renamedIntoPlace = std::any_of (disk.calls.cbegin(), disk.calls.cend(), [&] (const DiskCall& call)
                                             { return call.kind == DiskCall::Kind::rename && call.to == settingsFile.getFullPathName().toStdString(); });
        EXPECT_FALSE (renamedIntoPlace);
    }
}

TEST_F (SaveAsTheDiskSeesIt, APrivateFilesNewContentsAreNeverWhereOthersMayReadThem)
{
    home.writeSettings (settingsXml ({ { "VolumeMix", "7" } }));
    ASSERT_EQ (chmod (settingsFile.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (chmod (settingsFile.getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0) << "a folder others may enter";

    ASSERT_TRUE (runAndSave().wasOk());

    auto flushes = std::count_if (disk.calls.cbegin(), disk.calls.cend(), [] (const DiskCall& call)
                                  { return call.kind == DiskCall::Kind::flushFile; });
    auto exposed = std::count_if (disk.calls.cbegin(), disk.calls.cend(), [] (const DiskCall& call)
                                  { return call.othersMayRead; });
    EXPECT_GT (flushes, 0) << "nothing to look at";
    EXPECT_EQ (exposed, 0) << "the new contents were flushed where others could read them" << callsSeen();
}
