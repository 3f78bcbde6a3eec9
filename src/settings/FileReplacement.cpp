#include "FileReplacement.h"

#if JUCE_LINUX || JUCE_MAC
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if JUCE_LINUX || JUCE_MAC
namespace
{
// As many as Linux follows in one path before it gives up (MAXSYMLINKS).
constexpr int mostLinksFollowed = 40;

juce::String reasonFor (int error) { return juce::String::fromUTF8 (std::strerror (error)); }

// Paths are UTF-8 bytes; the framework's String takes a char* for ASCII.
juce::String textOf (const std::string& path) { return juce::String::fromUTF8 (path.data(), (int) path.size()); }

std::string folderOf (const std::string& path)
{
    auto slash = path.rfind ('/');
    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

std::string nameOf (const std::string& path) { return path.substr (path.rfind ('/') + 1); }

/** Why a file of this kind cannot be replaced by a plain file; empty when it can. */
juce::String whyNotReplaceable (const juce::String& path, const struct stat& info)
{
    if (S_ISDIR (info.st_mode))
        return path + " is a folder, not a file";

    if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
        return path + " is a device, not a file";

    if (S_ISFIFO (info.st_mode))
        return path + " is a pipe, not a file";

    if (S_ISSOCK (info.st_mode))
        return path + " is a socket, not a file";

    if (! S_ISREG (info.st_mode))
        return path + " is not a plain file";

    return {};
}

// The mode bits alone: access() lets root write any file.
bool isPinned (const struct stat& info) { return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

const char* const pinnedSoLeftAlone = "read-only (no one has write permission), so it was left as it is";

/** Gives the new file the permissions, and where allowed the owner and group, of the file it replaces. */
juce::Result keepOwnerAndMode (int newFile, const struct stat& old)
{
    // Only root may give a file to another user; a member of the file's group
    // may still give it that group. Where neither is allowed the writer's stay,
    // as with any file the user writes.
    auto ownerKept = fchown (newFile, old.st_uid, old.st_gid) == 0 || fchown (newFile, (uid_t) -1, old.st_gid) == 0;
    juce::ignoreUnused (ownerKept);

    // After the owner: a change of owner may clear mode bits. Special bits have
    // no meaning for a settings file, so none is carried over.
    if (fchmod (newFile, old.st_mode & 0777) != 0)
        return juce::Result::fail ("the new file cannot be given the permissions of the old one: " + reasonFor (errno));

    return juce::Result::ok();
}

/** Moves the complete new file over the target, flushed first. */
juce::Result putInPlace (const juce::File& newFile, const juce::File& target)
{
    auto fd = open (newFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return juce::Result::fail ("the new file cannot be opened again: " + reasonFor (errno));

    auto result = juce::Result::ok();

    if (struct stat old {}; stat (target.getFullPathName().toRawUTF8(), &old) == 0)
        result = keepOwnerAndMode (fd, old);

    if (result.wasOk() && fsync (fd) != 0)
        result = juce::Result::fail ("the new file cannot be flushed to disk: " + reasonFor (errno));

    close (fd);

    if (result.wasOk() && rename (newFile.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        result = juce::Result::fail ("the new file cannot be moved into place: " + reasonFor (errno));

    return result;
}

/** Flushes a folder's entries, so that a rename in it survives a power cut. */
void flushFolder (const juce::File& folder)
{
    auto fd = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    // The file is in place by now, so a folder that cannot be flushed (a file
    // system that does not flush folders) does not make the save a failure.
    if (fd >= 0)
    {
        fsync (fd);
        close (fd);
    }
}
} // namespace

FileToReplace findFileToReplace (const juce::File& path)
{
    auto name = path.getFullPathName();
    auto current = name.toStdString();
    struct stat info = {};
    auto links = 0;
    auto exists = false;

    for (;; ++links)
    {
        exists = lstat (current.c_str(), &info) == 0;

        if (! exists || ! S_ISLNK (info.st_mode))
            break;

        if (links == mostLinksFollowed)
            return { path, juce::Result::fail ("its symbolic links go round in a circle, or more than " + juce::String (mostLinksFollowed) + " deep") };

        char target[PATH_MAX];
        auto length = readlink (current.c_str(), target, sizeof (target));

        if (length < 0 || length == (ssize_t) sizeof (target))
            return { path, juce::Result::fail ("the symbolic link " + textOf (current) + " cannot be followed: " + reasonFor (length < 0 ? errno : ENAMETOOLONG)) };

        std::string next (target, (size_t) length);
        current = ! next.empty() && next.front() == '/' ? next : folderOf (current) + "/" + next;
    }

    if (links == 0)
    {
        // Not there, or not to be seen: the save finds out why, and says so.
        if (! exists)
            return { path };

        if (auto why = whyNotReplaceable (name, info); why.isNotEmpty())
            return { path, juce::Result::fail (why) };

        if (isPinned (info))
            return { path, juce::Result::fail (juce::String ("the file is ") + pinnedSoLeftAlone) };

        return { path };
    }

    // A folder on the way may itself be a link: the file is named from the folder's real path.
    auto folder = folderOf (current);
    char realFolder[PATH_MAX];

    if (realpath (folder.c_str(), realFolder) == nullptr)
    {
        auto why = errno == ENOENT ? juce::String ("does not exist") : "cannot be reached: " + reasonFor (errno);
        return { path, juce::Result::fail ("it links to " + textOf (current) + ", but the folder " + textOf (folder) + " " + why) };
    }

    auto leaf = nameOf (current);

    if (leaf.empty() || leaf == "." || leaf == "..")
        return { path, juce::Result::fail ("it links to " + textOf (current) + ", a folder, not a file") };

    auto file = juce::File (textOf (realFolder)).getChildFile (textOf (leaf));

    if (exists)
    {
        if (auto why = whyNotReplaceable (file.getFullPathName(), info); why.isNotEmpty())
            return { path, juce::Result::fail (why) };

        if (isPinned (info))
            return { path, juce::Result::fail ("it links to " + file.getFullPathName() + ", which is " + pinnedSoLeftAlone) };
    }

    return { file };
}

juce::Result replaceFile (const juce::File& target, const std::function<bool (const juce::File&)>& writeNewFile)
{
    auto folder = target.getParentDirectory();

    if (auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("the folder " + folder.getFullPathName() + " cannot be created: " + created.getErrorMessage());

    // The framework writes with the usual permissions (readable by everyone):
    // in a folder only this process may enter, the contents of a private file
    // are not readable for a moment before its own permissions are set.
    auto pattern = (folder.getFullPathName() + "/." + target.getFileName() + "-XXXXXX").toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
        return juce::Result::fail ("cannot write in the folder " + folder.getFullPathName() + ": " + reasonFor (errno));

    juce::File ownFolder (textOf (pattern));
    auto newFile = ownFolder.getChildFile (target.getFileName());

    auto result = writeNewFile (newFile) ? putInPlace (newFile, target)
                                         : juce::Result::fail ("the file could not be replaced");

    ownFolder.deleteRecursively();

    if (result.wasOk())
        flushFolder (folder);

    return result;
}

#else

FileToReplace findFileToReplace (const juce::File& path)
{
    return { path };
}

juce::Result replaceFile (const juce::File& target, const std::function<bool (const juce::File&)>& writeNewFile)
{
    // The framework's own temporary file and rename, as they are.
    return writeNewFile (target) ? juce::Result::ok() : juce::Result::fail ("the file could not be replaced");
}

#endif
