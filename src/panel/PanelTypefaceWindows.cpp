#include "PanelTypeface.h"

// On Windows the typeface's files are shipped with the program and lie beside
// it, whatever folder a system of its own would keep them in. Their glyphs
// come through the framework's own Windows typeface, made from the file's
// bytes (a private font of this process: nothing is installed).
struct PanelTypeface::Face
{
    explicit Face (const juce::File& file)
    {
        auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (file.getFileName());
        juce::MemoryBlock bytes;

        if (beside.loadFileAsData (bytes) && bytes.getSize() > 0)
            typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());

        // A file that is no font gives a typeface without a name or glyphs.
        if (typeface != nullptr && typeface->getName().isEmpty())
            typeface = nullptr;
    }

    juce::Typeface::Ptr typeface;
};

PanelTypeface::PanelTypeface (const juce::File& fontFile)
    : face (std::make_unique<Face> (fontFile))
{
    if (isValid())
        setCharacteristics (face->typeface->getName(), face->typeface->getStyle(), face->typeface->getAscent(), L' ');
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

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face->typeface->getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

    if (glyphs.size() != 1 || offsets.size() != 2)
        return false;

    // Outlines and advances in the same units as the file's own: the font's height is 1.
    juce::Path shape;
    face->typeface->getOutlineForGlyph (glyphs[0], shape);
    addGlyph (character, shape, offsets[1]);

    // The file's kerning with the characters that follow it, as the framework's
    // typeface applies it to a pair; asked of Latin-1, where the panel's texts are.
    auto advance = offsets[1];
    const auto first = juce::String::charToString (character);

    for (juce::juce_wchar next = 0x20; next <= 0xff; ++next)
    {
        face->typeface->getGlyphPositions (first + juce::String::charToString (next), glyphs, offsets);

        if (offsets.size() == 3 && offsets[1] != advance)
            addKerningPair (character, next, offsets[1] - advance);
    }

    return true;
}
