#include "FileReplacement.h"

#include <windows.h>

namespace
{
juce::String reasonFor (DWORD error)
{
    wchar_t* text = nullptr;
    auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr,
                                  error,
                                  MAKELANGID (LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  (LPWSTR) &text,
                                  0,
                                  nullptr);
    juce::String reason = length > 0 ? juce::String (text, length).trim().trimCharactersAtEnd (".") : "error " + juce::String ((int) error);
    LocalFree (text);
    return reason;
}

// Flushed through a handle of its own: the writer's is closed by now.
juce::Result flushToDisk (const juce::File& file)
{
    auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return juce::Result::fail ("the new file cannot be opened again: " + reasonFor (GetLastError()));

    auto flushed = FlushFileBuffers (handle) != 0;
    auto error = GetLastError();
    CloseHandle (handle);

    return flushed ? juce::Result::ok() : juce::Result::fail ("the new file cannot be flushed to disk: " + reasonFor (error));
}
} // namespace

FileToReplace findFileToReplace (const juce::File& path)
{
    auto attributes = GetFileAttributesW (path.getFullPathName().toWideCharPointer());

    // Not there, or not to be seen: the save finds out why, and says so.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return { path };

    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return { path, juce::Result::fail (path.getFullPathName() + " is a folder, not a file") };

    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return { path, juce::Result::fail ("the file is read-only, so it was left as it is") };

    return { path };
}

juce::Result replaceFile (const juce::File& target, const std::function<bool (const juce::File&)>& writeNewFile)
{
    auto folder = target.getParentDirectory();

    if (auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("the folder " + folder.getFullPathName() + " cannot be created: " + created.getErrorMessage());

    // Beside the target, on the same volume, so that putting it in place is one rename.
    auto newFile = folder.getNonexistentChildFile ("." + target.getFileName() + "-new", "", false);

    if (! writeNewFile (newFile))
    {
        newFile.deleteFile();
        return juce::Result::fail ("the file could not be replaced");
    }

    auto result = flushToDisk (newFile);

    if (result.wasOk())
    {
        auto to = target.getFullPathName().toWideCharPointer();
        auto from = newFile.getFullPathName().toWideCharPointer();

        // ReplaceFileW keeps what the old file carried (its security and attributes);
        // where there is none yet, a plain move that writes through.
        auto replaced = target.existsAsFile() ? ReplaceFileW (to, from, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                                              : MoveFileExW (from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;

        if (! replaced)
            result = juce::Result::fail ("the new file cannot be moved into place: " + reasonFor (GetLastError()));
    }

    if (result.failed())
        newFile.deleteFile();

    return result;
}
