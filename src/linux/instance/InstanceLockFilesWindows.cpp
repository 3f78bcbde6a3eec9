#include "InstanceLockFiles.h"

#include "UserInstanceLock.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace
{
HANDLE handleOf (int fd) { return (HANDLE) _get_osfhandle (fd); }
} // namespace

juce::File UserInstanceLock::getLockFile (const ProgramIdentity& identity)
{
    // The user's own local application data: another user can neither create nor hold it.
    return juce::File::getSpecialLocation (juce::File::windowsLocalAppData).getChildFile (identity.maker).getChildFile (identity.fileName + ".lock");
}

namespace InstanceLockFiles
{
juce::String checkFolder (const juce::File& folder)
{
    // The user's own local application data: a link or a folder in the lock's
    // place shows when its file is opened.
    folder.createDirectory();
    return {};
}

// A descriptor of the C library, whose Windows handle carries the lock.
int openLockFile (const juce::File& file, juce::String& problem)
{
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

// The whole file's first byte stands for it, as flock() locks a whole file.
bool tryToLock (int fd, bool exclusive)
{
    OVERLAPPED at = {};
    DWORD flags = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
    return LockFileEx (handleOf (fd), flags, 0, 1, 0, &at) != 0;
}

void unlock (int fd)
{
    OVERLAPPED at = {};
    UnlockFileEx (handleOf (fd), 0, 1, 0, &at);
}

void closeLockFile (int fd)
{
    _close (fd);
}

int findHolder (const juce::File&, bool)
{
    // Windows does not say who holds a byte-range lock.
    return 0;
}
} // namespace InstanceLockFiles
