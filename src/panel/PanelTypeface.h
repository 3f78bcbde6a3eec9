#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A typeface read from one font file, its glyphs' outlines loaded as they are
    first drawn, the framework's way (so it draws exactly as the framework's own).

    Asked for a typeface by name, the framework first scans every font on the
    system, which takes longer than the whole first paint of a window; this one
    needs only its file.
*/
class PanelTypeface : public juce::CustomTypeface
{
public:
    explicit PanelTypeface (const juce::File& fontFile);
    ~PanelTypeface() override;

    /** False when the file could not be read as a font. */
    bool isValid() const noexcept;

    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    struct Face;
    std::unique_ptr<Face> face;

    JUCE_DECLARE_NON_COPYABLE (PanelTypeface)
};
