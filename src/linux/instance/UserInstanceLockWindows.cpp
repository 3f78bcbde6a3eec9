#include "UserInstanceLock.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

namespace
{
// A descriptor of the C library, whose Windows handle carries the lock; closing it lets go.
int openLockFile (const juce::File& file)
{
    file.getParentDirectory().createDirectory();

    int fd = -1;
    _wsopen_s (&fd, file.getFullPathName().toWideCharPointer(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    return fd;
}

HANDLE handleOf (int fd) { return (HANDLE) _get_osfhandle (fd); }

// The whole file's first byte stands for it, as flock() locks a whole file.
bool lock (int fd, bool exclusive, bool wait)
{
    OVERLAPPED at = {};
    DWORD flags = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx (handleOf (fd), flags, 0, 1, 0, &at) != 0;
}

void unlock (int fd)
{
    OVERLAPPED at = {};
    UnlockFileEx (handleOf (fd), 0, 1, 0, &at);
}

juce::File getMomentLockFile (const juce::File& lockFile)
{
    return lockFile.getSiblingFile (lockFile.getFileNameWithoutExtension() + ".moment.lock");
}

// A store and send takes some milliseconds; this is far beyond it.
constexpr juce::uint32 momentPatienceMs = 3000;

bool othersHoldForAMoment (int momentFd)
{
    if (momentFd < 0 || ! lock (momentFd, true, false))
        return momentFd >= 0;

    unlock (momentFd);
    return false;
}
} // namespace

juce::File UserInstanceLock::getLockFile (const ProgramIdentity& identity)
{
    // The user's own local application data: another user can neither create nor hold it.
    return juce::File::getSpecialLocation (juce::File::windowsLocalAppData).getChildFile (identity.maker).getChildFile (identity.fileName + ".lock");
}

UserInstanceLock::UserInstanceLock (const ProgramIdentity& identity)
    : program (identity)
{
}

int UserInstanceLock::getHolderProcessId (const ProgramIdentity&)
{
    // Windows does not say who holds a byte-range lock.
    return 0;
}

bool UserInstanceLock::tryToTake()
{
    return take (false, 0) == MomentResult::taken;
}

UserInstanceLock::MomentResult UserInstanceLock::tryToTakeForAMoment (juce::uint32 deadline)
{
    return take (true, deadline);
}

UserInstanceLock::MomentResult UserInstanceLock::take (bool forAMoment, juce::uint32 deadline)
{
    if (handle >= 0)
        return MomentResult::taken;

    auto file = getLockFile (program);
    auto fd = openLockFile (file);

    // A lock that cannot be opened is never taken for a free one.
    if (fd < 0)
    {
        problem = "the lock " + file.getFullPathName().quoted() + " cannot be opened";
        return MomentResult::unusable;
    }

    auto momentFd = openLockFile (getMomentLockFile (file));

    if (deadline == 0)
        deadline = juce::Time::getMillisecondCounter() + momentPatienceMs;

    for (;;)
    {
        // Shared before the instance lock is taken, so that no one sees it held without it.
        // Bounded: whoever holds it exclusively only looks and lets go.
        if (forAMoment && momentFd >= 0)
            lock (momentFd, false, true);

        if (lock (fd, true, false))
        {
            handle = fd;

            if (forAMoment)
                momentHandle = momentFd;
            else if (momentFd >= 0)
                _close (momentFd);

            return MomentResult::taken;
        }

        if (forAMoment && momentFd >= 0)
            unlock (momentFd);

        // Held: by a window for good, unless someone holds it for a moment.
        auto waitForIt = othersHoldForAMoment (momentFd);

        if (! waitForIt || juce::Time::getMillisecondCounter() > deadline)
        {
            _close (fd);

            if (momentFd >= 0)
                _close (momentFd);

            return waitForIt ? MomentResult::busy : MomentResult::heldByWindow;
        }

        juce::Thread::sleep (10);
    }
}

UserInstanceLock::~UserInstanceLock()
{
    if (handle >= 0)
        _close (handle);

    if (momentHandle >= 0)
        _close (momentHandle);
}
