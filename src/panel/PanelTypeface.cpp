/*
 * Reads one font file through FreeType and hands its glyphs to the framework as paths. The
 * constructor opens the face and sets the name, style and ascent; after that loadGlyphIfPossible()
 * adds one character at a time, with its outline, advance and kerning pairs. Lengths are font
 * units divided by the ascender-to-descender height, so the two places that compute that height
 * must agree. A face that did not open stays null, which is what isValid() tests.
 */
#include "PanelTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

struct PanelTypeface::Face
{
    explicit Face (const juce::File& file)
    {
        // A pointer is set back to null when its call fails, because the destructor and isValid()
        // go by null alone.
        if (FT_Init_FreeType (&library) != 0)
            library = nullptr;
        else if (FT_New_Face (library, file.getFullPathName().toRawUTF8(), 0, &face) != 0)
            face = nullptr;
    }

    ~Face()
    {
        // The face goes first: closing the library also destroys the faces it still holds, and the
        // pointer would then dangle.
        if (face != nullptr)
            FT_Done_Face (face);

        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace
{
// The outline in the framework's units: the font's height from descender to ascender is 1, y downwards.
bool addOutline (juce::Path& path, const FT_Outline& outline, float scaleX)
{
    // Font units grow upwards and the framework's y downwards, hence the sign.
    auto scaleY = -scaleX;
    auto* tags = outline.tags;
    auto* points = outline.points;

    for (int c = 0; c < outline.n_contours; ++c)
    {
        // FreeType stores the last point of each contour: with contours ending at 3 and 7, the
        // second runs from 4 to 7.
        const int startPoint = c == 0 ? 0 : outline.contours[c - 1] + 1;
        const int endPoint = outline.contours[c];

        for (int p = startPoint; p <= endPoint; ++p)
        {
            auto x = scaleX * (float) points[p].x;
            auto y = scaleY * (float) points[p].y;

            if (p == startPoint)
            {
                // A path cannot start on a control point, so it starts at the contour's last
                // point, or halfway to it when that is a control point too.
                if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_CONIC)
                {
                    auto x2 = scaleX * (float) points[endPoint].x;
                    auto y2 = scaleY * (float) points[endPoint].y;

                    if (FT_CURVE_TAG (tags[endPoint]) != FT_CURVE_TAG_ON)
                    {
                        x2 = (x + x2) * 0.5f;
                        y2 = (y + y2) * 0.5f;
                    }

                    path.startNewSubPath (x2, y2);
                }
                else
                {
                    path.startNewSubPath (x, y);
                }
            }

            if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_ON)
            {
                if (p != startPoint)
                    path.lineTo (x, y);
            }
            else if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_CONIC)
            {
                const int next = p == endPoint ? startPoint : p + 1;
                auto x2 = scaleX * (float) points[next].x;
                auto y2 = scaleY * (float) points[next].y;

                // Two conic control points in a row imply a curve point halfway: controls at x 0.2
                // and 0.4 end this curve at 0.3. The second control is then left for the next
                // turn.
                if (FT_CURVE_TAG (tags[next]) == FT_CURVE_TAG_CONIC)
                {
                    x2 = (x + x2) * 0.5f;
                    y2 = (y + y2) * 0.5f;
                }
                else
                {
                    // The curve ends on this real point, so the loop must not draw a line to it as
                    // well.
                    ++p;
                }

                path.quadraticTo (x, y, x2, y2);
            }
            else if (FT_CURVE_TAG (tags[p]) == FT_CURVE_TAG_CUBIC)
            {
                const int next1 = p + 1;
                // The end point of a contour's last cubic curve may be its first point.
                const int next2 = p == endPoint - 1 ? startPoint : p + 2;

                if (p >= endPoint || FT_CURVE_TAG (tags[next1]) != FT_CURVE_TAG_CUBIC || FT_CURVE_TAG (tags[next2]) != FT_CURVE_TAG_ON)
                    return false;

                path.cubicTo (x, y, scaleX * (float) points[next1].x, scaleY * (float) points[next1].y, scaleX * (float) points[next2].x, scaleY * (float) points[next2].y);
                p += 2;
            }
        }

        path.closeSubPath();
    }

    return true;
}
} // namespace

PanelTypeface::PanelTypeface (const juce::File& fontFile)
    : face (std::make_unique<Face> (fontFile))
{
    // The ascent is a share of the height: ascender 900 and descender -300 give 900 / 1200 = 0.75.
    if (isValid())
        setCharacteristics (face->face->family_name,
                            face->face->style_name,
                            (float) face->face->ascender / (float) (face->face->ascender - face->face->descender),
                            L' ');
}

PanelTypeface::~PanelTypeface() = default;

bool PanelTypeface::isValid() const noexcept
{
    return face->face != nullptr;
}

bool PanelTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    if (! isValid())
        return false;

    auto* f = face->face;
    auto glyphIndex = FT_Get_Char_Index (f, (FT_ULong) character);

    if (FT_Load_Glyph (f, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0 || f->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    // As the framework computes them, to the last bit: its own typeface draws the same text at the same widths.
    auto height = (float) (f->ascender - f->descender);
    auto scale = 1.0f / height;
    juce::Path shape;

    if (! addOutline (shape, f->glyph->outline, scale))
        return false;

    // The glyph has to be added before its kerning, which the framework stores with the glyph of
    // the left character.
    addGlyph (character, shape, (float) f->glyph->metrics.horiAdvance * scale);

    if ((f->face_flags & FT_FACE_FLAG_KERNING) != 0)
    {
        FT_UInt rightGlyphIndex = 0;
        auto rightCharacter = FT_Get_First_Char (f, &rightGlyphIndex);

        // Tries every character the font maps as the right-hand neighbour; FreeType sets the index
        // to 0 after the last one.
        while (rightGlyphIndex != 0)
        {
            FT_Vector kerning;

            if (FT_Get_Kerning (f, glyphIndex, rightGlyphIndex, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                addKerningPair (character, (juce::juce_wchar) rightCharacter, (float) kerning.x / height);

            rightCharacter = FT_Get_Next_Char (f, rightCharacter, &rightGlyphIndex);
        }
    }

    return true;
}
