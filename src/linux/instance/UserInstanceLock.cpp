#include "UserInstanceLock.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int openLockFile (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Whoever holds the instance lock for a moment also holds this one, shared.
juce::File getMomentLockFile()
{
    return UserInstanceLock::getLockFile().getSiblingFile ("tamrin-mirovel.moment.lock");
}

// A store and send takes some milliseconds; this is far beyond it.
constexpr juce::uint32 momentPatienceMs = 3000;

bool othersHoldForAMoment (int momentFd)
{
    if (momentFd < 0 || flock (momentFd, LOCK_EX | LOCK_NB) != 0)
        return momentFd >= 0;

    flock (momentFd, LOCK_UN);
    return false;
}
} // namespace

juce::File UserInstanceLock::getLockFile()
{
    auto runtimeFolder = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

#if JUCE_MAC
    const char* cacheFolder = "Library/Caches";
#else
    const char* cacheFolder = ".cache";
#endif

    auto folder = juce::File::isAbsolutePath (runtimeFolder) && juce::File (runtimeFolder).isDirectory()
                      ? juce::File (runtimeFolder)
                      : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (cacheFolder);

    return folder.getChildFile ("tamrin-mirovel.lock");
}

int UserInstanceLock::getHolderProcessId()
{
#if JUCE_LINUX
    struct stat file = {};

    if (stat (getLockFile().getFullPathName().toRawUTF8(), &file) != 0)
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

        if (! (words >> number >> kind >> advisory >> access >> process >> device) || kind != "FLOCK" || access != "WRITE")
            continue;

        if (auto inode = device.substr (device.rfind (':') + 1); std::strtoull (inode.c_str(), nullptr, 10) == (unsigned long long) file.st_ino)
            return process;
    }
#endif

    return 0;
}

bool UserInstanceLock::tryToTake()
{
    return take (false) == MomentResult::taken;
}

UserInstanceLock::MomentResult UserInstanceLock::tryToTakeForAMoment()
{
    return take (true);
}

UserInstanceLock::MomentResult UserInstanceLock::take (bool forAMoment)
{
    if (handle >= 0)
        return MomentResult::taken;

    auto fd = openLockFile (getLockFile());

    // Without a lock file of our own there is nothing to compete for: run rather than refuse.
    if (fd < 0)
        return MomentResult::taken;

    auto momentFd = openLockFile (getMomentLockFile());
    auto deadline = juce::Time::getMillisecondCounter() + momentPatienceMs;

    for (;;)
    {
        // Shared before the instance lock is taken, so that no one sees it held without it.
        if (forAMoment && momentFd >= 0)
            flock (momentFd, LOCK_SH);

        if (flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            handle = fd;

            if (forAMoment)
                momentHandle = momentFd;
            else if (momentFd >= 0)
                close (momentFd);

            return MomentResult::taken;
        }

        if (forAMoment && momentFd >= 0)
            flock (momentFd, LOCK_UN);

        // Held: by a window for good, unless someone holds it for a moment.
        auto waitForIt = othersHoldForAMoment (momentFd);

        if (! waitForIt || juce::Time::getMillisecondCounter() > deadline)
        {
            close (fd);

            if (momentFd >= 0)
                close (momentFd);

            return waitForIt ? MomentResult::busy : MomentResult::heldByWindow;
        }

        juce::Thread::sleep (10);
    }
}

UserInstanceLock::~UserInstanceLock()
{
    if (handle >= 0)
        close (handle);

    if (momentHandle >= 0)
        close (momentHandle);
}
