/*
 * Decodes an XSETTINGS property into a map of its integer settings. Reader is a cursor over the
 * caller's bytes: each read checks the bytes left before moving on, so readXSettingsIntegers can
 * stop at the first failed read and return what it has gathered. The header must be read first,
 * because its first byte sets the order in which Reader decodes each wider number.
 */
#include "XSettingsBytes.h"

namespace
{
/** Reads the property's fields in order, in its byte order; false once past the end. */
struct Reader
{
    const juce::uint8* bytes;
    size_t size;
    size_t at = 0;
    bool mostSignificantFirst = false;

    bool skip (size_t count)
    {
        // Since at never passes size, this subtraction cannot wrap, as at + count could.
        if (count > size - at)
            return false;

        at += count;
        return true;
    }

    // Rounds up to a multiple of 4, so 7 bytes take 8; the first test keeps a huge count from
    // wrapping to a small one.
    bool skipPadded (size_t count) { return count <= size && skip ((count + 3) & ~(size_t) 3); }

    bool card8 (juce::uint32& value)
    {
        if (at >= size)
            return false;

        value = bytes[at++];
        return true;
    }

    bool card16 (juce::uint32& value)
    {
        if (size - at < 2)
            return false;

        value = mostSignificantFirst ? juce::ByteOrder::bigEndianShort (bytes + at) : juce::ByteOrder::littleEndianShort (bytes + at);
        at += 2;
        return true;
    }

    bool card32 (juce::uint32& value)
    {
        if (size - at < 4)
            return false;

        value = mostSignificantFirst ? juce::ByteOrder::bigEndianInt (bytes + at) : juce::ByteOrder::littleEndianInt (bytes + at);
        at += 4;
        return true;
    }
};

enum SettingType
{
    integer = 0,
    string = 1,
    colour = 2
};
} // namespace

std::map<juce::String, int> readXSettingsIntegers (const void* data, size_t size)
{
    std::map<juce::String, int> integers;

    if (data == nullptr)
        return integers;

    Reader in { static_cast<const juce::uint8*> (data), size };
    juce::uint32 order = 0, serial = 0, count = 0;

    // The first byte names the byte order: 0 least significant first, 1 most.
    if (! in.card8 (order) || order > 1)
        return integers;

    in.mostSignificantFirst = order == 1;

    if (! in.skip (3) || ! in.card32 (serial) || ! in.card32 (count))
        return integers;

    // The count is only an upper limit: a claim of 9 settings with one present ends at the
    // second's first read.
    for (juce::uint32 i = 0; i < count; ++i)
    {
        juce::uint32 type = 0, nameLength = 0, lastChange = 0;

        if (! in.card8 (type) || ! in.skip (1) || ! in.card16 (nameLength))
            break;

        auto nameStart = in.at;

        if (! in.skipPadded (nameLength) || ! in.card32 (lastChange))
            break;

        auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (in.bytes + nameStart), (int) nameLength);
        juce::uint32 value = 0;

        if (type == integer)
        {
            if (! in.card32 (value))
                break;

            integers[name] = (int) value;
        }
        else if (type == string)
        {
            if (! in.card32 (value) || ! in.skipPadded (value))
                break;
        }
        else if (type != colour || ! in.skip (8))
        {
            // The length of an unknown type's value is not known, so the next setting cannot be
            // found.
            break;
        }
    }

    return integers;
}
