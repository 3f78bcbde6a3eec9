/*
 * Chooses where the lock file lives, checks its folder, and opens, locks and closes it through
 * POSIX calls. checkFolder comes before openLockFile because it makes a missing cache folder, and
 * the descriptor then belongs to the caller until closeLockFile. Failures in these two come back
 * as a sentence that names the path. findHolder works apart from the rest: it takes no lock and
 * needs only the path.
 */
#include "InstanceLockFiles.h"

#include "UserInstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// checkFolder holds this folder to a stricter rule: mode 755 passes for the cache folder but not
// here.
bool isRuntimeFolder (const juce::File& folder)
{
    auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    return runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && juce::File (runtime) == folder;
}

juce::String octal (mode_t mode)
{
    return juce::String::formatted ("%03o", (unsigned) (mode & 0777));
}
} // namespace

juce::File UserInstanceLock::getLockFile (const ProgramIdentity& program)
{
    auto runtimeFolder = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

#if JUCE_MAC
    const char* cacheFolder = "Library/Caches";
#else
    const char* cacheFolder = ".cache";
#endif

    // An unset, relative or missing runtime folder falls back to the cache folder in the user's
    // home.
    auto folder = juce::File::isAbsolutePath (runtimeFolder) && juce::File (runtimeFolder).isDirectory()
                      ? juce::File (runtimeFolder)
                      : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (cacheFolder);

    return folder.getChildFile (program.fileName + ".lock");
}

namespace InstanceLockFiles
{
juce::String checkFolder (const juce::File& folder)
{
    // A missing runtime folder is not made here, so the stat below reports it.
    if (! isRuntimeFolder (folder))
        folder.createDirectory();

    struct stat info = {};
    auto path = folder.getFullPathName();

    if (stat (path.toRawUTF8(), &info) != 0)
        return "the folder " + path + " cannot be used (" + juce::String (strerror (errno)) + ")";

    if (! S_ISDIR (info.st_mode))
        return path + " is not a folder";

    if (info.st_uid != geteuid())
        return "the folder " + path + " belongs to another user (uid " + juce::String ((int) info.st_uid) + ")";

    // The runtime folder is the user's alone (mode 700); the cache folder at least takes no one else's files.
    if (isRuntimeFolder (folder) ? (info.st_mode & 077) != 0 : (info.st_mode & 022) != 0)
        return "the folder " + path + " is open to other users (mode " + octal (info.st_mode) + ")";

    return {};
}

int openLockFile (const juce::File& file, juce::String& problem)
{
    auto path = file.getFullPathName();
    // O_NOFOLLOW refuses a link as the last part of the path, and O_NONBLOCK keeps a pipe or
    // device in its place from holding up the open. The checks below use the descriptor, so they
    // concern the very file that was opened.
    auto fd = open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);

    if (fd < 0)
    {
        // Saved first, as lstat may overwrite errno.
        auto error = errno;
        struct stat info = {};

        if (error == ELOOP || (lstat (path.toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode)))
            problem = path + " is a symbolic link";
        else if (error == EISDIR)
            problem = path + " is a folder";
        else
            problem = path + " cannot be opened (" + juce::String (strerror (error)) + ")";

        return -1;
    }

    struct stat info = {};

    if (fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        problem = path + " is not a plain file";
    else if (info.st_uid != geteuid())
        problem = path + " belongs to another user (uid " + juce::String ((int) info.st_uid) + ")";

    // problem must be empty on entry: text left from an earlier call would close a good file.
    if (problem.isNotEmpty())
    {
        close (fd);
        return -1;
    }

    return fd;
}

bool tryToLock (int fd, bool exclusive)
{
    // The lock belongs to this open file and not to the process: a second open of the same file,
    // even in this process, contends with it.
    return flock (fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
}

void unlock (int fd)
{
    flock (fd, LOCK_UN);
}

void closeLockFile (int fd)
{
    close (fd);
}

int findHolder (const juce::File& lockFile, bool writersOnly)
{
#if JUCE_LINUX
    struct stat file = {};

    if (stat (lockFile.getFullPathName().toRawUTF8(), &file) != 0)
        return 0;

    // The kernel lists each lock with its holder, without anyone taking it:
    // "1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF". A waiter's line has "->".
    std::ifstream locks ("/proc/locks");
    std::string line;

    while (std::getline (locks, line))
    {
        std::istringstream words (line);
        std::string number, kind, advisory, access, device;
        int process = 0;

        // A waiter's line, "1: -> FLOCK ...", puts "->" in kind and so is passed over, like locks
        // of other kinds.
        if (! (words >> number >> kind >> advisory >> access >> process >> device) || kind != "FLOCK" || (writersOnly && access != "WRITE"))
            continue;

        // Takes what follows the last colon, so 08:01:1234 gives inode 1234.
        if (auto inode = device.substr (device.rfind (':') + 1); std::strtoull (inode.c_str(), nullptr, 10) == (unsigned long long) file.st_ino)
            return process;
    }
#else
    juce::ignoreUnused (lockFile, writersOnly);
#endif

    return 0;
}
} // namespace InstanceLockFiles
