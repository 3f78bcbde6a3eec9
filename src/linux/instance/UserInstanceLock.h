#pragma once

#include <juce_core/juce_core.h>

/** Lets one instance run per user: a lock on a file in the user's own runtime
    or cache folder, which no other user can create or hold.

    The window holds it for its whole life. The console tool holds it only for
    the moment of a store and send; whoever wants it meanwhile waits for it
    rather than take the tool for a window.
*/
class UserInstanceLock
{
public:
    UserInstanceLock() = default;
    ~UserInstanceLock();

    /** True when this process now holds the lock; false when another process of this user does. */
    bool tryToTake();

    enum class MomentResult
    {
        taken,
        heldByWindow,
        busy // other holders for a moment kept it for longer than the wait
    };

    /** Takes the lock for a moment; let go of it by deleting this object. */
    MomentResult tryToTakeForAMoment();

    static juce::File getLockFile();

    /** The process that holds the lock now: the window's, or for a moment the
        console tool's; 0 when no process does, or where the system does not
        tell (it does on Linux). It lets a peer on the session bus be told
        apart from the window that holds the lock.
    */
    static int getHolderProcessId();

private:
    MomentResult take (bool forAMoment);

    int handle = -1;
    int momentHandle = -1;

    JUCE_DECLARE_NON_COPYABLE (UserInstanceLock)
};
