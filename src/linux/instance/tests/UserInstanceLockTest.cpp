/*
 * Checks the per-user lock that a program's window keeps and that other takers hold briefly, on
 * lock files in a temporary HOME. A window takes it with tryToTake and holds it for the life of
 * its UserInstanceLock; a brief taker calls tryToTakeForAMoment and learns whether it got the
 * lock, a window has it, or it is unusable. Several lock objects in one process stand for several
 * programs, so the lock must exclude between objects and not just between processes. MomentHolder
 * plays the brief taker on a thread of its own, with events that order it against the test.
 */
#include "linux/instance/UserInstanceLock.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// A program of the test's own: the lock is any program's.
const ProgramIdentity lockedProgram { "Test Program", "test-program", "com.example.TestProgram", "/com/example/TestProgram", "Example" };

/** The lock files in a temporary HOME, away from any real window's. */
class UserInstanceLockTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    juce::String previousRuntimeFolder = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    // With this set, the lock goes by that folder, as the last row of the table below shows;
    // without it the files are in HOME's .cache.
    void SetUp() override { unsetenv ("XDG_RUNTIME_DIR"); }
    void TearDown() override { setenv ("XDG_RUNTIME_DIR", previousRuntimeFolder.toRawUTF8(), 1); }

    /** Holds the lock for a moment in another thread, as the console tool does, until released. */
    struct MomentHolder
    {
        // Declared before the thread, which starts as it is initialised and uses both.
        juce::WaitableEvent taken, release;
        std::thread thread { [this]
                             {
                                 UserInstanceLock lock (lockedProgram);
                                 EXPECT_EQ (lock.tryToTakeForAMoment(), UserInstanceLock::MomentResult::taken);
                                 taken.signal();
                                 release.wait();
                             } };

        ~MomentHolder()
        {
            // Signalled before the join, or a test that leaves early would wait here forever for a
            // thread that still waits for release. A second signal does no harm.
            release.signal();
            thread.join();
        }
    };
};
} // namespace

TEST_F (UserInstanceLockTest, ASecondWindowOrAMomentaryTakerFindsTheWindowsLockHeld)
{
    UserInstanceLock window (lockedProgram);
    ASSERT_TRUE (window.tryToTake());
    EXPECT_TRUE (home.getFolder().getChildFile (".cache/test-program.lock").existsAsFile());

    UserInstanceLock second (lockedProgram), moment (lockedProgram);
    EXPECT_FALSE (second.tryToTake());
    EXPECT_EQ (moment.tryToTakeForAMoment(), UserInstanceLock::MomentResult::heldByWindow);
}

TEST_F (UserInstanceLockTest, AWindowStartingWhileTheToolHoldsItForAMomentWaitsAndGetsIt)
{
    UserInstanceLock window (lockedProgram);

    {
        MomentHolder tool;
        tool.taken.wait();

        // tryToTake blocks this thread, so the release has to come from another, 300 ms later.
        std::thread releaseSoon ([&tool]
                                 {
                                     juce::Thread::sleep (300);
                                     tool.release.signal(); });

        EXPECT_TRUE (window.tryToTake());
        // Joined while tool still exists, since the thread uses it by reference.
        releaseSoon.join();
    }

    // And the tool, in turn, finds it held by the window.
    UserInstanceLock tool (lockedProgram);
    EXPECT_EQ (tool.tryToTakeForAMoment(), UserInstanceLock::MomentResult::heldByWindow);
}

TEST_F (UserInstanceLockTest, TwoMomentaryTakersTakeTurns)
{
    MomentHolder first;
    first.taken.wait();

    std::thread releaseSoon ([&first]
                             {
                                 juce::Thread::sleep (300);
                                 first.release.signal(); });

    UserInstanceLock second (lockedProgram);
    // The result is taken and not heldByWindow: a momentary holder is waited for, while a window's
    // lock is reported as held.
    EXPECT_EQ (second.tryToTakeForAMoment(), UserInstanceLock::MomentResult::taken);
    releaseSoon.join();
}

TEST_F (UserInstanceLockTest, ItsHolderIsKnownByProcess)
{
    EXPECT_EQ (UserInstanceLock::getHolderProcessId (lockedProgram), 0);

    {
        UserInstanceLock window (lockedProgram);
        ASSERT_TRUE (window.tryToTake());
        EXPECT_EQ (UserInstanceLock::getHolderProcessId (lockedProgram), (int) getpid());
    }

    // The answer follows the lock itself, not the last process that took it.
    EXPECT_EQ (UserInstanceLock::getHolderProcessId (lockedProgram), 0);
}

TEST_F (UserInstanceLockTest, ALockThatCannotBeTakenIsNeitherTakenNorHeldAndItsPathIsNamed)
{
    auto cache = home.getFolder().getChildFile (".cache");
    auto runtime = home.getFolder().getChildFile ("run");

    struct Case
    {
        const char* name;
        std::function<void()> make;
        juce::String problem;
    };

    const Case cases[] = {
        { "the moment lock is a link", [&]
          { symlink (home.getFolder().getChildFile ("elsewhere").getFullPathName().toRawUTF8(), cache.getChildFile ("test-program.moment.lock").getFullPathName().toRawUTF8()); },
          cache.getChildFile ("test-program.moment.lock").getFullPathName() + " is a symbolic link" },
        { "the cache folder takes others' files", [&]
          { chmod (cache.getFullPathName().toRawUTF8(), 0777); },
          "the folder " + cache.getFullPathName() + " is open to other users (mode 777)" },
        { "the runtime folder is open to its group", [&]
          {
              runtime.createDirectory();
              chmod (runtime.getFullPathName().toRawUTF8(), 0750);
              setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
          },
          "the folder " + runtime.getFullPathName() + " is open to other users (mode 750)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row starts afresh: the last one sets XDG_RUNTIME_DIR, and the first two leave a
        // link or a mode of 0777 behind in the cache folder.
        unsetenv ("XDG_RUNTIME_DIR");
        cache.deleteRecursively();
        runtime.deleteRecursively();
        cache.createDirectory();
        c.make();

        UserInstanceLock window (lockedProgram), moment (lockedProgram);
        EXPECT_FALSE (window.tryToTake());
        EXPECT_EQ (window.getProblem(), "the instance lock cannot be taken: " + c.problem);
        EXPECT_EQ (moment.tryToTakeForAMoment(), UserInstanceLock::MomentResult::unusable);
        EXPECT_EQ (moment.getProblem(), window.getProblem());
        // Opening the link for creation would have made its target: the refusal must come without
        // following it.
        EXPECT_FALSE (home.getFolder().getChildFile ("elsewhere").exists());
    }
}
