#include "SettingsFileGuard.h"

#include <cstring>

namespace
{
// Text on which the framework's XML parser (JUCE 7.0.5) goes wrong, found by
// the settings-file fuzzer: it steps over a UTF-8 sequence by its first byte
// alone, so a broken one near the end carries it past the terminating zero; and
// it loops for ever on a processing instruction followed by text inside an
// element. The framework itself writes whole UTF-8 and no processing
// instruction but the declaration in front.
bool isSafeText (const juce::String& text)
{
    auto body = text.trimStart();

    if (body[0] == 0xfeff)
        body = body.substring (1).trimStart();

    if (body.startsWith ("<?xml"))
        body = body.fromFirstOccurrenceOf ("?>", false, false);

    return ! body.contains ("<?");
}

bool areSafeBytes (const juce::MemoryBlock& bytes)
{
    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    // The framework's binary format is read without the parser.
    if (size >= 4 && (std::memcmp (data, "PROP", 4) == 0 || std::memcmp (data, "CPRP", 4) == 0))
        return true;

    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
    {
        // The framework turns UTF-16 into a string of its own before parsing it.
        return isSafeText (juce::String::createStringFromData (data, (int) size));
    }

    // A zero byte ends the text for the parser, but not a step over a broken
    // sequence in front of it: every stretch between zeros must be whole UTF-8.
    for (size_t start = 0; start < size;)
    {
        auto end = start;

        while (end < size && data[end] != 0)
            ++end;

        if (! juce::CharPointer_UTF8::isValidString (data + start, (int) (end - start)))
            return false;

        start = end + 1;
    }

    return isSafeText (juce::String::fromUTF8 (data, (int) ::strnlen (data, size)));
}

bool isSafeForTheParser (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.isEmpty())
        return true; // what cannot be read, or holds nothing, is not parsed either

    if (! areSafeBytes (bytes))
        return false;

    // When the store saves, the framework parses every value again (to keep XML
    // as XML), so an instruction written as "&lt;?" in a value would stop the
    // quit for ever. The bytes are safe, so reading them here is.
    juce::PropertiesFile::Options readOnly;
    readOnly.doNotSave = true;
    juce::PropertiesFile settings (file, readOnly);

    for (auto& value : settings.getAllProperties().getAllValues())
        if (! isSafeText (value))
            return false;

    return true;
}
} // namespace

void openUserSettings (juce::ApplicationProperties& store)
{
    auto file = store.getStorageParameters().getDefaultFile();

    if (! file.existsAsFile() || isSafeForTheParser (file))
    {
        store.getUserSettings();
        return;
    }

    // Out of the parser's way while the store opens, then back in its place.
    auto aside = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false);

    if (! file.moveFileTo (aside))
    {
        store.getUserSettings();
        return;
    }

    store.getUserSettings();
    aside.moveFileTo (file);
}

bool canBeReadByTheStore (const juce::File& file, const juce::PropertiesFile::Options& options)
{
    if (! isSafeForTheParser (file))
        return false;

    auto readOnly = options;
    readOnly.doNotSave = true;
    return juce::PropertiesFile (file, readOnly).isValidFile();
}
