#include "UserInstanceLock.h"

#include "InstanceLockFiles.h"

using namespace InstanceLockFiles;

namespace
{
// Whoever holds the instance lock for a moment also holds this one, shared.
juce::File getMomentLockFile (const juce::File& lockFile)
{
    return lockFile.getSiblingFile (lockFile.getFileNameWithoutExtension() + ".moment.lock");
}

// A store and send takes some milliseconds; this is far beyond it.
constexpr juce::uint32 momentPatienceMs = 3000;

bool othersHoldForAMoment (int momentFd)
{
    if (! tryToLock (momentFd, true))
        return true;

    unlock (momentFd);
    return false;
}
} // namespace

int UserInstanceLock::getHolderProcessId (const ProgramIdentity& program)
{
    return findHolder (getLockFile (program), true);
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
    auto lockFile = getLockFile (program);
    problem = checkFolder (lockFile.getParentDirectory());

    // A lock that cannot be opened is never taken for a free one.
    if (problem.isEmpty() && (fd = openLockFile (lockFile, problem)) >= 0)
        momentFd = openLockFile (getMomentLockFile (lockFile), problem);

    if (momentFd < 0)
    {
        if (fd >= 0)
            closeLockFile (fd);

        problem = "the instance lock cannot be taken: " + problem;
        return MomentResult::unusable;
    }

    for (;;)
    {
        // Shared before the instance lock is taken, so that no one sees it held without it.
        // Not waited for here: whoever holds it alone holds it only until the deadline.
        auto shared = forAMoment && tryToLock (momentFd, false);
        auto waitForIt = forAMoment && ! shared;

        if (! waitForIt)
        {
            if (tryToLock (fd, true))
            {
                handle = fd;

                if (forAMoment)
                    momentHandle = momentFd;
                else
                    closeLockFile (momentFd);

                return MomentResult::taken;
            }

            if (shared)
                unlock (momentFd);

            // Held: by a window for good, unless someone holds it for a moment.
            waitForIt = othersHoldForAMoment (momentFd);
        }

        if (! waitForIt || juce::Time::getMillisecondCounter() > deadline)
        {
            if (waitForIt)
                busyHolder = findHolder (getMomentLockFile (lockFile), false);

            closeLockFile (fd);
            closeLockFile (momentFd);
            return waitForIt ? MomentResult::busy : MomentResult::heldByWindow;
        }

        juce::Thread::sleep (10);
    }
}

UserInstanceLock::UserInstanceLock (const ProgramIdentity& identity)
    : program (identity)
{
}

UserInstanceLock::~UserInstanceLock()
{
    if (handle >= 0)
        closeLockFile (handle);

    if (momentHandle >= 0)
        closeLockFile (momentHandle);
}
