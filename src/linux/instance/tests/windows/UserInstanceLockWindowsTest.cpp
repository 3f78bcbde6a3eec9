// The per-user lock on Windows: a lock that cannot be taken is an error naming
// its path, never taken for a free one, and no wait for it outlasts its deadline.

#include "linux/instance/UserInstanceLock.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>

#include <windows.h>

namespace
{
// A program of the test's own: the lock is any program's.
const ProgramIdentity lockedProgram { "Test Program", "test-program", "com.example.TestProgram", "/com/example/TestProgram", "Example" };

class UserInstanceLockOnWindows : public ::testing::Test
{
protected:
    TemporaryHome home;

    juce::File getMomentLockFile() const { return UserInstanceLock::getLockFile (lockedProgram).getSiblingFile ("test-program.moment.lock"); }
};

/** A byte-range lock on the file's first byte through a handle of the test's own. */
struct OtherHolder
{
    explicit OtherHolder (const juce::File& file, bool exclusive)
        : handle (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, 0, nullptr))
    {
        OVERLAPPED at = {};
        locked = handle != INVALID_HANDLE_VALUE && LockFileEx (handle, (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
    }

    ~OtherHolder()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);
    }

    HANDLE handle;
    bool locked = false;
};
} // namespace

TEST_F (UserInstanceLockOnWindows, ALockThatCannotBeTakenIsNeitherTakenNorHeldAndItsPathIsNamed)
{
    struct Case
    {
        const char* name;
        std::function<juce::File()> file;
    };

    const Case cases[] = {
        { "the lock is a folder", []
          { return UserInstanceLock::getLockFile (lockedProgram); } },
        { "the moment lock is a folder", [this]
          { return getMomentLockFile(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UserInstanceLock::getLockFile (lockedProgram).getParentDirectory().deleteRecursively();
        ASSERT_TRUE (c.file().createDirectory());

        UserInstanceLock window (lockedProgram), moment (lockedProgram);
        EXPECT_FALSE (window.tryToTake());
        EXPECT_EQ (window.getProblem(), "the instance lock cannot be taken: " + c.file().getFullPathName() + " is a folder");
        EXPECT_EQ (moment.tryToTakeForAMoment(), UserInstanceLock::MomentResult::unusable);
        EXPECT_EQ (moment.getProblem(), window.getProblem());
    }
}

TEST_F (UserInstanceLockOnWindows, AWindowsLockIsHeldAndAMomentaryHolderIsWaitedForOnlyUntilTheDeadline)
{
    {
        UserInstanceLock window (lockedProgram), second (lockedProgram), moment (lockedProgram);
        ASSERT_TRUE (window.tryToTake());
        EXPECT_FALSE (second.tryToTake());
        EXPECT_TRUE (second.getProblem().isEmpty());
        EXPECT_EQ (moment.tryToTakeForAMoment(), UserInstanceLock::MomentResult::heldByWindow);
    }

    // One that keeps the moment lock to itself (only a looker does, for an instant) is
    // not waited for past the deadline; a window starting meanwhile takes its own lock.
    OtherHolder looker (getMomentLockFile(), true);
    ASSERT_TRUE (looker.locked);

    UserInstanceLock moment (lockedProgram);
    EXPECT_EQ (moment.tryToTakeForAMoment (juce::Time::getMillisecondCounter() + 200), UserInstanceLock::MomentResult::busy);

    UserInstanceLock window (lockedProgram);
    EXPECT_TRUE (window.tryToTake());
}
