/*
 * Answers a request for the default sans-serif font with a typeface of the same bold and italic
 * style read from its file, and passes other font names to the base class. A style is resolved
 * once and kept, whether it came from the file or from a fallback.
 */
#include "PanelLookAndFeel.h"

#include "PanelTypeface.h"

juce::Typeface::Ptr PanelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return LookAndFeel_V3::getTypefaceForFont (font);

    // Doubles as the index into files: bold and italic together give 1 | 2 = 3, the BoldItalic
    // file.
    auto style = (font.isBold() ? 1 : 0) | (font.isItalic() ? 2 : 0);

    if (auto known = typefaces.find (style); known != typefaces.end())
        return known->second;

    const char* const files[] = { "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf" };
    auto typeface = std::make_unique<PanelTypeface> (juce::File (typefaceFolder).getChildFile (files[style]));

    if (typeface->isValid())
        return typefaces[style] = typeface.release();

    // A missing typeface would draw no text at all, so it is asked for by name only when installed.
    if (! installedElsewhere.has_value())
        installedElsewhere = juce::Font::findAllTypefaceNames().contains (typefaceName);

    juce::Font named (font);
    named.setTypefaceName (typefaceName);

    return typefaces[style] = *installedElsewhere ? juce::Typeface::createSystemTypefaceFor (named)
                                                  : juce::Font::getDefaultTypefaceForFont (font);
}
