#include "UserInstanceLock.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace
{
// A descriptor of the C library, whose Windows handle carries the lock; closing
// it lets go. -1 with the reason in `problem`: a link or a folder is never
// opened through, as on Linux.
int openLockFile (const juce::File& file, juce::String& problem)
{
    file.getParentDirectory().createDirectory();

    const auto path = file.getFullPathName();
    auto handle = CreateFileW (path.toWideCharPointer(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
    {
        auto error = GetLastError();
        auto attributes = GetFileAttributesW (path.toWideCharPointer());

        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            problem = path + " is a symbolic link";
        else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            problem = path + " is a folder";
        else
            problem = path + " cannot be opened (" + juce::String ((juce::uint32) error) + ")";

        return -1;
    }

    BY_HANDLE_FILE_INFORMATION info = {};

    if (! GetFileInformationByHandle (handle, &info))
        problem = path + " cannot be opened (" + juce::String ((juce::uint32) GetLastError()) + ")";
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        problem = path + " is a symbolic link";
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || GetFileType (handle) != FILE_TYPE_DISK)
        problem = path + " is not a plain file";

    auto fd = problem.isEmpty() ? _open_osfhandle ((intptr_t) handle, _O_RDWR | _O_BINARY | _O_NOINHERIT) : -1;

    if (fd < 0)
    {
        if (problem.isEmpty())
            problem = path + " cannot be opened";

        CloseHandle (handle);
    }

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
    if (! lock (momentFd, true, false))
        return true;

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

    if (deadline == 0)
        deadline = juce::Time::getMillisecondCounter() + momentPatienceMs;

    int fd = -1, momentFd = -1;
    problem = {};

    // A lock that cannot be opened is never taken for a free one.
    auto lockFile = getLockFile (program);

    if ((fd = openLockFile (lockFile, problem)) >= 0)
        momentFd = openLockFile (getMomentLockFile (lockFile), problem);

    if (momentFd < 0)
    {
        if (fd >= 0)
            _close (fd);

        problem = "the instance lock cannot be taken: " + problem;
        return MomentResult::unusable;
    }

    for (;;)
    {
        // Shared before the instance lock is taken, so that no one sees it held without it.
        // Not waited for here: whoever holds it alone holds it only until the deadline.
        auto shared = forAMoment && lock (momentFd, false, false);
        auto waitForIt = forAMoment && ! shared;

        if (! waitForIt)
        {
            if (lock (fd, true, false))
            {
                handle = fd;

                if (forAMoment)
                    momentHandle = momentFd;
                else
                    _close (momentFd);

                return MomentResult::taken;
            }

            if (shared)
                unlock (momentFd);

            // Held: by a window for good, unless someone holds it for a moment.
            waitForIt = othersHoldForAMoment (momentFd);
        }

        if (! waitForIt || juce::Time::getMillisecondCounter() > deadline)
        {
            _close (fd);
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
