/*
 * Runs the open, change and save sequence on real files in a temporary home and judges the outcome
 * by what lstat() shows before and after. A new inode number means the file was replaced by a new
 * one; the same number means it was left alone, and then its time and text must match too. The
 * first test walks a table of arrangements and compares the save's message, the link's text and a
 * listing of the whole home. The second hands the file to other owners and saves under another
 * effective user, so it needs root.
 */
#include "settings/SettingsFileGuard.h"
#include "settings/SettingsSave.h"
#include "settings/StoreOptions.h"
#include "testing/SettingsFiles.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

// The save at the end of a run, the window's and tamrinctl's alike, on a
// settings file as its user keeps it: a link into a folder of dotfiles, a
// private file, a file pinned with chmod a-w, a file of another user.

namespace
{
// These two differ in VolumeMix alone: the run sets it from 7 to 4, and StereoMode has to come
// through the save as it was.
const juce::String before = settingsXml ({ { "VolumeMix", "7" }, { "StereoMode", "0" } });
const juce::String after = settingsXml ({ { "VolumeMix", "4" }, { "StereoMode", "0" } });

// Describes a link itself, not what it points to. For a path that does not exist the structure
// stays zeroed, and the tests rely on that: inode 0 stands for "not there", and mode 0 is not a
// regular file.
struct stat statusOf (const juce::File& file)
{
    struct stat info = {};
    lstat (file.getFullPathName().toRawUTF8(), &info);
    return info;
}

/** What a symbolic link says; empty when the file is none. */
juce::String linkText (const juce::File& file)
{
    char text[4096];
    // readlink() writes no terminating zero, so the length has to be passed on. It returns -1 for
    // anything but a link, which becomes the empty string.
    auto length = readlink (file.getFullPathName().toRawUTF8(), text, sizeof (text));
    return length > 0 ? juce::String::fromUTF8 (text, (int) length) : juce::String();
}

// The text goes into the link exactly as given. A relative one is resolved from the link's own
// folder, not from the working directory, and its target need not exist.
void makeLink (const juce::String& text, const juce::File& link)
{
    link.getParentDirectory().createDirectory();
    ASSERT_EQ (symlink (text.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << strerror (errno);
}

void writeFile (const juce::File& file, const juce::String& text, mode_t mode)
{
    file.getParentDirectory().createDirectory();
    // The null line ending keeps line feeds as they are in the text, so the file can later be
    // compared with the same string.
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    // Set after the write and with chmod(), so that the mode is exact whatever the umask; the
    // tests compare it bit for bit.
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), mode), 0) << strerror (errno);
    ageFile (file);
}

/** A socket's name in the file system, as a program that listens on one leaves it. */
void makeSocket (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address has a small fixed array for the path (108 bytes on Linux), and a longer path
    // would be cut to fit, so the home's path must be short.
    file.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
    auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    // bind() is what creates the name in the file system; closing the descriptor does not remove
    // it.
    ASSERT_EQ (bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0) << strerror (errno);
    close (fd);
}

/** Everything below a folder, links not followed, hidden names too. */
juce::StringArray everythingBelow (const juce::File& folder)
{
    juce::StringArray paths;

    for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        paths.add (f.getFullPathName());

    // Folders are listed in no particular order, so two listings can be compared only once sorted.
    paths.sort (false);
    return paths;
}
} // namespace

class SaveKeepsTheFileAsTheUserKeepsIt : public ::testing::Test
{
protected:
    // Must stay the first member: the two files below are initialised from it.
    TemporaryHome home;
    juce::File settingsFile = home.getSettingsFile();
    // Beyond ASCII, as a user's own folder may be.
    juce::File dotfiles = home.getFolder().getChildFile (juce::CharPointer_UTF8 ("d\xc3\xb6tfiles"));

    /** An empty home again. The framework takes a socket for a folder and cannot delete it. */
    void startAfresh()
    {
        // remove_all() deletes a link itself and does not follow it. The folder is then made again
        // under the same path, so the fixture's file members stay valid from one case to the next.
        std::filesystem::remove_all (home.getFolder().getFullPathName().toStdString());
        home.getFolder().createDirectory();
    }

    // Runs before the members are destroyed, so no socket is left by the time the temporary home
    // goes.
    void TearDown() override { startAfresh(); }

    /** A run that sets the mix level to 4 (or changes nothing), then the save at its end. */
    juce::Result runAndSave (bool changesSomething = true)
    {
        juce::ApplicationProperties store;
        store.setStorageParameters (makeStoreOptions());
        openUserSettings (store);

        // Setting a value equal to the stored one would not count as a change, so the files
        // arranged here must not already hold 4.
        if (changesSomething)
            store.getUserSettings()->setValue ("VolumeMix", 4);

        // The store is destroyed on return, after the save, so the callers' checks also cover
        // whatever its destruction does to the file.
        return saveUserSettings (store);
    }
};

TEST_F (SaveKeepsTheFileAsTheUserKeepsIt, EachKindOfFileIsSavedThroughOrLeftAloneAndTheResultSaysWhich)
{
    struct Situation
    {
        const char* what;
        std::function<void()> arrange;
        juce::File holder; // the file that holds the settings: the settings file or the end of its links
        bool changesSomething;
        // Also empty when there was nothing to save; changesSomething tells the two apart.
        juce::String reason; // empty: saved
        juce::String savedText = after;
    };

    auto real = dotfiles.getChildFile ("tamrin.settings");
    auto besideIt = settingsFile.getSiblingFile ("kept.settings");
    auto socket = dotfiles.getChildFile ("socket");
    auto nowhere = home.getFolder().getChildFile ("nowhere/tamrin.settings");
    // Expected for root as well, whom permission bits do not stop from writing, so the answer has
    // to come from the mode and not from trying to write.
    const juce::String pinned = "read-only (no one has write permission), so it was left as it is";

    const Situation situations[] = {
        { "a plain file", [&]
          { writeFile (settingsFile, before, 0644); },
          settingsFile,
          true,
          {} },
        { "a private file", [&]
          { writeFile (settingsFile, before, 0600); },
          settingsFile,
          true,
          {} },
        { "a link beside it, named from its own folder", [&]
          {
              writeFile (besideIt, before, 0644);
              makeLink ("kept.settings", settingsFile);
          },
          besideIt,
          true,
          {} },
        { "a link into another folder, to a file only its group may read", [&]
          {
              writeFile (real, before, 0640);
              makeLink (real.getFullPathName(), settingsFile);
          },
          real,
          true,
          {} },
        { "a chain of links, one through a folder's '..'", [&]
          {
              writeFile (real, before, 0600);
              // Traced from the settings folder: up to the home, into the dotfiles folder, to
              // second-link, whose text is resolved there and gives the real file. This counts on
              // the settings folder lying directly in the home.
              makeLink ("../" + dotfiles.getFileName() + "/second-link", settingsFile);
              makeLink ("tamrin.settings", dotfiles.getChildFile ("second-link"));
          },
          real,
          true,
          {} },
        { "a link to a file not there yet, in a folder that is", [&]
          {
              dotfiles.createDirectory();
              // With no earlier file there is no StereoMode to carry over, hence the shorter
              // expected text.
              makeLink (real.getFullPathName(), settingsFile);
          },
          real,
          true,
          {},
          settingsXml ({ { "VolumeMix", "4" } }) },
        { "a link into a folder that is not there", [&]
          { makeLink (nowhere.getFullPathName(), settingsFile); },
          nowhere,
          true,
          "it links to " + nowhere.getFullPathName() + ", but the folder " + nowhere.getParentDirectory().getFullPathName() + " does not exist" },
        { "links in a circle", [&]
          {
              makeLink ("circle", settingsFile);
              // This text has to be the settings file's own name, or the circle would not close.
              makeLink ("VantrelTamrin.settings", settingsFile.getSiblingFile ("circle"));
          },
          settingsFile,
          true,
          "its symbolic links go round in a circle, or more than 40 deep" },
        { "a read-only file", [&]
          { writeFile (settingsFile, before, 0444); },
          settingsFile,
          true,
          "the file is " + pinned },
        { "a read-only private file", [&]
          { writeFile (settingsFile, before, 0400); },
          settingsFile,
          true,
          "the file is " + pinned },
        { "a read-only file the store cannot read: no copy is kept", [&]
          { writeFile (settingsFile, "VolumeMix=7\n", 0444); },
          settingsFile,
          true,
          "the file is " + pinned },
        { "a read-only file, with nothing to save", [&]
          { writeFile (settingsFile, before, 0444); },
          settingsFile,
          false,
          {} },
        { "a link to a read-only file", [&]
          {
              writeFile (real, before, 0444);
              makeLink (real.getFullPathName(), settingsFile);
          },
          real,
          true,
          "it links to " + real.getFullPathName() + ", which is " + pinned },
        { "a link to a socket", [&]
          {
              makeSocket (socket);
              makeLink (socket.getFullPathName(), settingsFile);
          },
          socket,
          true,
          socket.getFullPathName() + " is a socket, not a file" },
        { "a link to a folder", [&]
          {
              dotfiles.createDirectory();
              makeLink (dotfiles.getFullPathName(), settingsFile);
          },
          dotfiles,
          true,
          dotfiles.getFullPathName() + " is a folder, not a file" },
    };

    for (auto& s : situations)
    {
        SCOPED_TRACE (s.what);
        startAfresh();
        s.arrange();

        // The state is recorded after the arrangement and before the store is opened, so a change
        // made by opening it would show as well.
        auto link = linkText (settingsFile);
        auto holderBefore = statusOf (s.holder);
        auto textBefore = S_ISREG (holderBefore.st_mode) ? s.holder.loadFileAsString() : juce::String();
        auto filesBefore = everythingBelow (home.getFolder());

        auto saved = runAndSave (s.changesSomething);

        EXPECT_EQ (saved.getErrorMessage(), s.reason);
        // Both are empty for a plain file. Had a rename put a file where the link was, the text
        // would now be empty and differ.
        EXPECT_EQ (linkText (settingsFile), link) << "the link was replaced";

        auto holderAfter = statusOf (s.holder);
        // The new file exists before the old one is dropped, so they cannot share an inode number.
        // A file first made by the save goes from 0 to a real number and counts as replaced too.
        auto wasReplaced = holderAfter.st_ino != holderBefore.st_ino;
        // A plain file with a change gives true and true, so a new inode is expected; a pinned
        // file has a reason, and a run without changes has nothing to write, so both must keep
        // theirs.
        EXPECT_EQ (wasReplaced, s.changesSomething && s.reason.isEmpty());

        if (holderBefore.st_ino != 0)
        {
            EXPECT_EQ (holderAfter.st_mode, holderBefore.st_mode) << "the kind of file or its permissions changed";
        }

        if (wasReplaced)
        {
            EXPECT_EQ (s.holder.loadFileAsString(), s.savedText);
            // Adds a name just where the save created the file. It lands at the end of the list,
            // so the list is sorted again to match the later listing.
            filesBefore.addIfNotAlreadyThere (s.holder.getFullPathName());
            filesBefore.sort (false);
        }
        else
        {
            // A write into the existing file would keep the inode but move this time, which is
            // compared to the nanosecond.
            EXPECT_EQ (std::make_pair (holderAfter.st_mtim.tv_sec, holderAfter.st_mtim.tv_nsec),
                       std::make_pair (holderBefore.st_mtim.tv_sec, holderBefore.st_mtim.tv_nsec))
                << "written in place";

            // The test macro is an if-else of its own.
            if (S_ISREG (holderAfter.st_mode))
            {
                EXPECT_EQ (s.holder.loadFileAsString(), textBefore);
            }
        }

        // Catches temporary files, a kept copy of an unreadable file, and a folder created to
        // satisfy a dangling link.
        EXPECT_EQ (everythingBelow (home.getFolder()), filesBefore) << "something was left beside, or a folder made";
    }
}

//==============================================================================
/** The effective user and groups of the whole process, for the life of the
    object: the save as another user, with the permissions that user has.
*/
class ActingAs
{
public:
    ActingAs (uid_t user, gid_t group, const std::vector<gid_t>& otherGroups)
    {
        // The first call, with size 0, only returns the number of groups; the second fills the
        // list.
        savedGroups.resize ((size_t) getgroups (0, nullptr));
        getgroups ((int) savedGroups.size(), savedGroups.data());

        // The user id goes last, since changing groups needs the privileges that are lost with it.
        // Only effective ids change: the real user id stays root, which lets the destructor switch
        // back. The chain stops at the first call that fails, leaving its errno for the message.
        acting = setgroups (otherGroups.size(), otherGroups.data()) == 0 && setegid (group) == 0 && seteuid (user) == 0;
    }

    // Aborts on failure because the tests that follow would otherwise run as the wrong user.
    ~ActingAs()
    {
        // Root first: its effective capabilities come back with its user id.
        if (seteuid (savedUser) != 0 || setegid (savedGroup) != 0 || setgroups (savedGroups.size(), savedGroups.data()) != 0)
            std::abort();
    }

    bool acting = false;

private:
    uid_t savedUser = geteuid();
    gid_t savedGroup = getegid();
    std::vector<gid_t> savedGroups;
};

TEST_F (SaveKeepsTheFileAsTheUserKeepsIt, OwnerAndGroupAreKeptWhereTheWriterMaySetThemAndTheSaveGoesOnWhereNot)
{
    auto* nobody = getpwnam ("nobody");

    if (geteuid() != 0 || nobody == nullptr)
        GTEST_SKIP() << "needs root, and a user 'nobody', to hand files between users";

    auto someone = nobody->pw_uid;
    auto theirGroup = nobody->pw_gid;

    struct Case
    {
        const char* what;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t mode;
        bool writerIsRoot;
        std::vector<gid_t> writersOtherGroups;
        uid_t ownerAfter;
        gid_t groupAfter;
    };

    // A new file starts with its writer's user and group. Root may give it away, so the first
    // stays someone:theirGroup. In the second the writer has group 0 among its groups and may set
    // it, giving someone:0. In the third it may not, so the file ends as someone:theirGroup, and
    // the save still succeeds.
    const Case cases[] = {
        { "root saves another user's private file: it stays theirs", someone, theirGroup, 0640, true, {}, someone, theirGroup },
        { "a member of the file's group saves it: the group stays", 0, 0, 0664, false, { 0 }, someone, 0 },
        { "a user in none of its groups saves it: the writer's, and saved", 0, 0, 0644, false, {}, someone, theirGroup },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startAfresh();
        writeFile (settingsFile, before, c.mode);
        ASSERT_EQ (chown (settingsFile.getFullPathName().toRawUTF8(), c.fileOwner, c.fileGroup), 0) << strerror (errno);
        // Anyone may put files in the folder, as the owner of a home may in theirs.
        ASSERT_EQ (chmod (settingsFile.getParentDirectory().getFullPathName().toRawUTF8(), 0777), 0);
        auto inode = statusOf (settingsFile).st_ino;

        // Declared out here to outlive the block that acts as another user, and given a value
        // because juce::Result has no public default constructor.
        juce::Result saved = juce::Result::ok();

        if (c.writerIsRoot)
        {
            saved = runAndSave();
        }
        else
        {
            // Lasts until the end of this block, so the checks below and the next clean-up run as
            // root again.
            ActingAs writer (someone, theirGroup, c.writersOtherGroups);

            // Root without the right to change its groups (a user namespace, some containers).
            if (! writer.acting)
                GTEST_SKIP() << "cannot act as another user: " << strerror (errno);

            saved = runAndSave();
        }

        EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        auto info = statusOf (settingsFile);
        EXPECT_NE (info.st_ino, inode) << "not saved";
        EXPECT_EQ (settingsFile.loadFileAsString(), after);
        EXPECT_EQ (info.st_uid, c.ownerAfter);
        EXPECT_EQ (info.st_gid, c.groupAfter);
        // Drops the file type and keeps the permission bits: 0100644 becomes 0644, comparable with
        // the table.
        EXPECT_EQ (info.st_mode & 07777, c.mode);
    }
}
