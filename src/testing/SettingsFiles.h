#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

/** A settings file in the store's own form: one VALUE per entry, in the order
    given, lines ended with CR LF as the framework writes them.
*/
inline juce::String settingsXml (std::initializer_list<std::pair<const char*, const char*>> entries)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n");

    for (auto& [name, value] : entries)
        text << "  <VALUE name=\"" << name << "\" val=\"" << value << "\"/>\r\n";

    return text + "</PROPERTIES>\r\n";
}

/** A file's text as std::string, which the test framework prints in full when it differs. */
inline std::string toString (const juce::String& s) { return s.toStdString(); }

/** Text as UTF-16 with its byte-order mark, as some editors save it. */
inline juce::MemoryBlock utf16Of (const juce::String& text)
{
    juce::MemoryBlock block ("\xff\xfe", 2);
    block.append (text.toUTF16().getAddress(), text.toUTF16().sizeInBytes() - 2);
    return block;
}

/** What shows whether a file was rewritten: its bytes, its inode and its modification time. */
struct FileState
{
    juce::String text;
    ino_t inode = 0;
    timespec modified {};

    static FileState of (const juce::File& file)
    {
        FileState state;
        struct stat info = {};

        if (stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        {
            state.text = file.loadFileAsString();
            state.inode = info.st_ino;
            state.modified = info.st_mtim;
        }

        return state;
    }

    bool operator== (const FileState& other) const
    {
        return text == other.text && inode == other.inode && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

/** Dates a file back, so that a rewrite within the same second would still show. */
inline void ageFile (const juce::File& file)
{
    file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (3));
}
