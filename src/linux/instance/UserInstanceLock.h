#pragma once

#include "ProgramIdentity.h"

/** Lets one instance run per user: a lock on a file in the user's own runtime
    or cache folder, which no other user can create or hold.

    The window holds it for its whole life. The console tool holds it only for
    the moment of a store and send; whoever wants it meanwhile waits for it
    rather than take the tool for a window, up to a deadline.

    A lock that cannot be taken (its file a folder, a link or another user's;
    the folder not the user's own, or open to others) is an error, never taken
    for one that is held: getProblem() says why, naming the path.
*/
class UserInstanceLock
{
public:
    /** The program's lock: its file named by program.fileName. */
    explicit UserInstanceLock (const ProgramIdentity& program);
    ~UserInstanceLock();

    /** True when this process now holds the lock; false when another process
        of this user does, or when it cannot be taken (getProblem() says why).
    */
    bool tryToTake();

    enum class MomentResult
    {
        taken,
        heldByWindow,
        busy,     // other holders for a moment kept it until the deadline
        unusable, // the lock cannot be taken at all: getProblem() says why
    };

    /** Takes the lock for a moment, waiting for other momentary holders until
        the deadline (a juce::Time::getMillisecondCounter() value; 0: three
        seconds from now); let go of it by deleting this object.
    */
    MomentResult tryToTakeForAMoment (juce::uint32 deadline = 0);

    /** Why the lock could not be taken at all; empty when nothing is wrong with it. */
    const juce::String& getProblem() const noexcept { return problem; }

    /** The process that kept the lock busy until the deadline; 0 when not known. */
    int getBusyHolder() const noexcept { return busyHolder; }

    static juce::File getLockFile (const ProgramIdentity& program);

    /** The process that holds the lock now: the window's, or for a moment the
        console tool's; 0 when no process does, or where the system does not
        tell (it does on Linux). It lets a peer on the session bus be told
        apart from the window that holds the lock.
    */
    static int getHolderProcessId (const ProgramIdentity& program);

private:
    MomentResult take (bool forAMoment, juce::uint32 deadline);

    ProgramIdentity program;

    int handle = -1;
    int momentHandle = -1;
    juce::String problem;
    int busyHolder = 0;

    JUCE_DECLARE_NON_COPYABLE (UserInstanceLock)
};
