#pragma once

#include "ProgramIdentity.h"

/** What the instance lock asks of the system, each in its own way: the lock's
    folder checked, its files opened as the C library's descriptors, locks on
    a whole file taken without waiting, and who holds one.
*/
namespace InstanceLockFiles
{
/** Empty when the folder is fit to hold the lock (made first where it must
    be); otherwise why not, naming its path.
*/
juce::String checkFolder (const juce::File& folder);

/** The file opened (made if need be), or -1 with the reason in `problem`: a
    link or a folder is never opened through, nor taken for a lock that is held.
*/
int openLockFile (const juce::File& file, juce::String& problem);

/** Locks the whole file, shared or exclusive; false at once when it is held. */
bool tryToLock (int fd, bool exclusive);

void unlock (int fd);

/** Closes the file, letting go of its lock. */
void closeLockFile (int fd);

/** A process that holds a lock on the file (exclusive only, when writersOnly);
    0 when none does, or where the system does not tell.
*/
int findHolder (const juce::File& lockFile, bool writersOnly);
} // namespace InstanceLockFiles
