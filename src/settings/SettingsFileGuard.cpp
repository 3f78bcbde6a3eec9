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

// The framework's binary format is read without the parser, but it holds each
// key and value as UTF-8 ended by a zero byte and takes the bytes as they are: a
// broken sequence there is read past the end of later, whenever the text is
// looked at (found by the fast settings fuzzer). Its count of entries is counted
// down past its lowest value, which overflows (found by the read fuzzer).
const char* findUnsafeEntries (juce::InputStream& in)
{
    // As the framework reads it: a count, then that many keys and values, until the end.
    auto entries = in.readInt();

    if (entries < 0)
        return "it counts fewer than no entries";

    for (; entries > 0 && ! in.isExhausted(); --entries)
    {
        for (int keyThenValue = 0; keyThenValue < 2; ++keyThenValue)
        {
            juce::MemoryOutputStream text;

            for (char c; (c = in.readByte()) != 0;) // a zero at the end, too
                text.writeByte (c);

            if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (text.getData()), (int) text.getDataSize()))
                return "it holds bytes that are not UTF-8";
        }
    }

    return "";
}

bool isBinaryFormat (const juce::MemoryBlock& bytes)
{
    return bytes.getSize() >= 4 && (std::memcmp (bytes.getData(), "PROP", 4) == 0 || std::memcmp (bytes.getData(), "CPRP", 4) == 0);
}

// Why the parser is kept from a file, in words for its owner.
const char* const notUtf8 = "it holds bytes that are not UTF-8";
const char* const instruction = "it holds a processing instruction (<?...?>) besides the XML declaration";
const char* const instructionInAValue = "a value in it holds a processing instruction (<?...?>)";
const char* const xmlAfterText = "a value in it holds XML elements after text, which cannot be written back";

/** Empty when the bytes are safe for the parser; otherwise why not. */
juce::String findUnsafeBytes (const juce::MemoryBlock& bytes)
{
    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    if (isBinaryFormat (bytes))
    {
        juce::MemoryInputStream stored (data + 4, size - 4, false);

        if (data[0] == 'P')
            return findUnsafeEntries (stored);

        juce::GZIPDecompressorInputStream decompressed (stored);
        return findUnsafeEntries (decompressed);
    }

    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
    {
        // The framework turns UTF-16 into a string of its own before parsing it.
        return isSafeText (juce::String::createStringFromData (data, (int) size)) ? "" : instruction;
    }

    // A zero byte ends the text for the parser, but not a step over a broken
    // sequence in front of it: every stretch between zeros must be whole UTF-8.
    for (size_t start = 0; start < size;)
    {
        auto end = start;

        while (end < size && data[end] != 0)
            ++end;

        if (! juce::CharPointer_UTF8::isValidString (data + start, (int) (end - start)))
            return notUtf8;

        start = end + 1;
    }

    return isSafeText (juce::String::fromUTF8 (data, (int) ::strnlen (data, size))) ? "" : instruction;
}

// A value held as XML is turned back into text on one line when the file is
// read. For an element that follows text there, and everything inside it, the
// framework writes the line ends and wrapping of indented text, with no line
// end to write: a null pointer, and the program ended at start (found by the
// fast settings fuzzer). Such an element is only safe without element children
// and with at most one attribute.
bool canBeWrittenOnOneLine (const juce::XmlElement& element, bool indented)
{
    auto followsText = false;

    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
        {
            followsText = true;
            continue;
        }

        if (indented)
            return false;

        if (! canBeWrittenOnOneLine (*child, followsText))
            return false;

        followsText = false;
    }

    return ! indented || element.getNumAttributes() <= 1;
}

bool holdsValuesSafeOnOneLine (const juce::File& file)
{
    auto document = juce::parseXMLIfTagMatches (file, "PROPERTIES");

    if (document == nullptr)
        return true; // the store reads nothing from it either

    for (auto* value : document->getChildWithTagNameIterator ("VALUE"))
        if (auto* xml = value->getFirstChildElement(); xml != nullptr && ! xml->isTextElement())
            if (! canBeWrittenOnOneLine (*xml, false))
                return false;

    return true;
}

/** Empty when the file is safe for the parser; otherwise why not. */
juce::String findWhatTheParserCannotTake (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.isEmpty())
        return {}; // what cannot be read, or holds nothing, is not parsed either

    if (auto unsafe = findUnsafeBytes (bytes); unsafe.isNotEmpty())
        return unsafe;

    if (! isBinaryFormat (bytes) && ! holdsValuesSafeOnOneLine (file))
        return xmlAfterText;

    // When the store saves, the framework parses every value again (to keep XML
    // as XML), so an instruction written as "&lt;?" in a value would stop the
    // quit for ever. The bytes are safe, so reading them here is. And a value
    // that parses is saved as an element, which the next start must write on
    // one line again: text in the binary format or escaped in an attribute
    // gets there too (found by the deep settings fuzzer, from the binary format).
    juce::PropertiesFile::Options readOnly;
    readOnly.doNotSave = true;
    juce::PropertiesFile settings (file, readOnly);

    for (auto& value : settings.getAllProperties().getAllValues())
    {
        if (! isSafeText (value))
            return instructionInAValue;

        if (auto xml = juce::parseXML (value); xml != nullptr && ! canBeWrittenOnOneLine (*xml, false))
            return xmlAfterText;
    }

    return {};
}

bool isSafeForTheParser (const juce::File& file)
{
    return findWhatTheParserCannotTake (file).isEmpty();
}

/** Why a file that is safe for the parser gave the store nothing. */
juce::String findWhyNotXmlOfTheStore (const juce::File& file)
{
    juce::XmlDocument outer (file);
    auto root = outer.getDocumentElement (true);

    if (root == nullptr)
        return outer.getLastParseError().isEmpty() ? "it is not XML" : "it is not well-formed XML (" + outer.getLastParseError() + ")";

    if (! root->hasTagName ("PROPERTIES"))
        return "it is XML, but its outermost element is <" + root->getTagName() + ">, not <PROPERTIES>";

    juce::XmlDocument whole (file);

    if (whole.getDocumentElement() == nullptr)
        return "it is not well-formed XML (" + (whole.getLastParseError().isEmpty() ? juce::String ("it ends too early") : whole.getLastParseError()) + ")";

    return "the settings do not load from it";
}
} // namespace

bool openUserSettings (juce::ApplicationProperties& store)
{
    auto file = store.getStorageParameters().getDefaultFile();

    if (! file.existsAsFile() || isSafeForTheParser (file))
        return store.getUserSettings()->isValidFile();

    // Out of the parser's way while the store opens, then back in its place.
    auto aside = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false);

    if (! file.moveFileTo (aside))
    {
        store.getUserSettings();
        return false;
    }

    store.getUserSettings();
    aside.moveFileTo (file);
    return false;
}

bool canBeReadByTheStore (const juce::File& file, const juce::PropertiesFile::Options& options)
{
    if (! isSafeForTheParser (file))
        return false;

    auto readOnly = options;
    readOnly.doNotSave = true;
    return juce::PropertiesFile (file, readOnly).isValidFile();
}

juce::String findWhyTheStoreCannotRead (const juce::File& file, const juce::PropertiesFile::Options& options)
{
    if (! file.exists())
        return {};

    if (file.isDirectory())
        return "it is a folder, not a file";

    {
        juce::FileInputStream in (file);

        if (in.failedToOpen())
            return in.getStatus().getErrorMessage();

        if (in.getTotalLength() == 0)
            return "it is empty";
    }

    if (auto unsafe = findWhatTheParserCannotTake (file); unsafe.isNotEmpty())
        return unsafe;

    auto readOnly = options;
    readOnly.doNotSave = true;

    if (juce::PropertiesFile (file, readOnly).isValidFile())
        return {};

    return findWhyNotXmlOfTheStore (file);
}
