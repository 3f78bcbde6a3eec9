#include "PanelTypeface.h"

#include "PanelLookAndFeel.h"

#include <cstring>

// On Windows the typeface's files are shipped with the program and lie beside
// it: the folder the panel names for them, a Debian system's, stands for the
// program's own here. Their glyphs come through the framework's own Windows
// typeface, made from the file's bytes (a private font of this process:
// nothing is installed).
namespace
{
juce::uint16 bigEndian16 (const juce::uint8* at) { return (juce::uint16) ((at[0] << 8) | at[1]); }
juce::uint32 bigEndian32 (const juce::uint8* at) { return ((juce::uint32) bigEndian16 (at) << 16) | bigEndian16 (at + 2); }

// The style as the file names it (its name table's subfamily, in Windows'
// UTF-16), which the framework's typeface made from bytes leaves empty.
juce::String subfamilyName (const juce::MemoryBlock& file)
{
    auto* bytes = static_cast<const juce::uint8*> (file.getData());
    auto size = file.getSize();

    if (size < 12)
        return {};

    for (size_t table = 0, tables = bigEndian16 (bytes + 4); table < tables && 12 + 16 * (table + 1) <= size; ++table)
    {
        auto* entry = bytes + 12 + 16 * table;

        if (std::memcmp (entry, "name", 4) != 0)
            continue;

        size_t at = bigEndian32 (entry + 8);

        if (at + 6 > size)
            return {};

        size_t records = bigEndian16 (bytes + at + 2);
        size_t strings = at + bigEndian16 (bytes + at + 4);

        for (size_t r = 0; r < records && at + 6 + 12 * (r + 1) <= size; ++r)
        {
            auto* record = bytes + at + 6 + 12 * r;

            // Windows' platform (3), Unicode BMP (1), the subfamily (2).
            if (bigEndian16 (record) != 3 || bigEndian16 (record + 2) != 1 || bigEndian16 (record + 6) != 2)
                continue;

            size_t length = bigEndian16 (record + 8), offset = strings + bigEndian16 (record + 10);

            if (offset + length > size)
                return {};

            juce::String name;

            for (size_t i = 0; i + 1 < length; i += 2)
                name << (juce::juce_wchar) bigEndian16 (bytes + offset + i);

            return name;
        }
    }

    return {};
}
} // namespace

struct PanelTypeface::Face
{
    explicit Face (const juce::File& named)
    {
        auto file = named.getParentDirectory() == juce::File (PanelLookAndFeel::typefaceFolder)
                        ? juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (named.getFileName())
                        : named;
        juce::MemoryBlock bytes;

        if (file.loadFileAsData (bytes) && bytes.getSize() > 0)
        {
            fromFile = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
            style = subfamilyName (bytes);
        }

        // A file that is no font gives a typeface without a name or glyphs.
        if (fromFile != nullptr && fromFile->getName().isNotEmpty())
            typeface = fromFile;
    }

    juce::Typeface::Ptr fromFile, typeface; // the first holds the file's font for the process
    juce::String style;
};

PanelTypeface::PanelTypeface (const juce::File& fontFile)
    : face (std::make_unique<Face> (fontFile))
{
    if (isValid())
        setCharacteristics (face->typeface->getName(), face->style, face->typeface->getAscent(), L' ');
}

PanelTypeface::~PanelTypeface() = default;

bool PanelTypeface::isValid() const noexcept
{
    return face->typeface != nullptr;
}

bool PanelTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    if (! isValid())
        return false;

    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    face->typeface->getGlyphPositions (juce::String::charToString (character), glyphNumbers, offsets);

    if (glyphNumbers.size() != 1 || offsets.size() != 2)
        return false;

    // Outlines and advances in the same units as the file's own: the font's height is 1.
    // Drawn so, the panel's texts come out as on Linux to the pixel, where the
    // framework's own typeface of that name (through GDI) kerns a little differently.
    juce::Path shape;
    face->typeface->getOutlineForGlyph (glyphNumbers[0], shape);
    addGlyph (character, shape, offsets[1]);

    return true;
}
