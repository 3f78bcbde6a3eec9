#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Puts the user settings on disk at the end of an orderly quit, after the panel
    has written its values into the store; a store with nothing to save is left
    alone.

    A user settings file that the store could not read is first copied beside
    itself, as VantrelTamrin.settings.unreadable (numbered when that exists), so
    that what it held survives its replacement; a file that the store reads is
    never copied. When the file cannot be written, the copy is removed again, the
    previous file stays as it was, and the result says why, in words a user can
    act on. Either way the store has nothing left to save afterwards, so that
    deleting it never writes the file a second time.

    The file is written as the framework writes it, and put in place as
    replaceFile() does: through a symbolic link, with the old file's permissions
    and where allowed its owner and group, flushed to disk. A file that
    findFileToReplace() refuses (one that no one may write, among others) stays as
    it is, no copy of it is kept, and the result says why.
*/
juce::Result saveUserSettings (juce::ApplicationProperties& store);
