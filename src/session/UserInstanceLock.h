#pragma once

#include <juce_core/juce_core.h>

/** Lets one instance run per user: a lock on a file in the user's own runtime
    or cache folder, which no other user can create or hold.
*/
class UserInstanceLock
{
public:
    UserInstanceLock() = default;
    ~UserInstanceLock();

    /** True when this process now holds the lock; false when another process of this user does. */
    bool tryToTake();

    static juce::File getLockFile();

private:
    int handle = -1;

    JUCE_DECLARE_NON_COPYABLE (UserInstanceLock)
};
