/*
 * Takes an exclusive flock on a per-user file and holds it through the open descriptor, so closing
 * that, or the end of the process, frees the lock although the file stays.
 */
#include "UserInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

juce::File UserInstanceLock::getLockFile()
{
    auto runtimeFolder = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

#if JUCE_MAC
    const char* cacheFolder = "Library/Caches";
#else
    const char* cacheFolder = ".cache";
#endif

    // An unset, relative or missing runtime folder falls back to the cache folder under home.
    auto folder = juce::File::isAbsolutePath (runtimeFolder) && juce::File (runtimeFolder).isDirectory()
                      ? juce::File (runtimeFolder)
                      : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (cacheFolder);

    return folder.getChildFile ("tamrin-mirovel.lock");
}

bool UserInstanceLock::tryToTake()
{
    // A second open would clash with the flock already held here, so a repeated call must stop
    // early.
    if (handle >= 0)
        return true;

    auto file = getLockFile();
    file.getParentDirectory().createDirectory();

    auto fd = open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    // Without a lock file of our own there is nothing to compete for: run rather than refuse.
    if (fd < 0)
        return true;

    if (flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        close (fd);
        return false;
    }

    handle = fd;
    return true;
}

UserInstanceLock::~UserInstanceLock()
{
    if (handle >= 0)
        close (handle);
}
