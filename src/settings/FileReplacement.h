#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The file that a save of the given path replaces, or why it must be left alone.

    A symbolic link (a settings file kept with other dotfiles in a repository)
    is followed to the end of its chain, and the file found there is the one
    replaced, so that the link stays. A link to a file that is not there yet
    gives that file, as long as its folder exists: no folder is made at the far
    end of a link. A chain that goes round in a circle is refused.

    A file that no one has write permission for (chmod a-w) was pinned by its
    user and is refused, whoever runs the program: the mode bits decide, since
    root may write anything. So is a folder, a device, a pipe or a socket at the
    end of the path: a save would put a plain file in its place.
*/
struct FileToReplace
{
    juce::File file;
    juce::Result refusal = juce::Result::ok();
};

FileToReplace findFileToReplace (const juce::File& path);

/** Writes a new file and puts it in the place of the target, in one rename.

    The writer is given where to write the whole new file: a name in a folder
    of its own beside the target, on the same file system, that only this
    process may enter. The target's folder is created when it is missing. The
    new file takes the permissions of the file it replaces, and its owner and
    group where the program may set them (root may; a member of the file's group
    may keep the group); otherwise the writer's stay. It is flushed to disk
    before the rename, and the target's folder after it, so that a power cut
    leaves either the old file or the whole new one.

    When anything fails, the target stays as it was, nothing is left beside it,
    and the result says why; a writer that fails gives no reason of its own, and
    the result then says only that the file could not be replaced.
*/
juce::Result replaceFile (const juce::File& target, const std::function<bool (const juce::File& newFile)>& writeNewFile);
