/*
 * Describes how one component's text looks as name and value strings for a screen reader. The kind
 * of component decides which font, colours and justification are looked up, and that one style is
 * then written out under AT-SPI's names. Attributes that the style does not carry are written as
 * constants, except the language, which comes from the environment. A background that is not
 * opaque is found by drawing one pixel of the window, so this belongs on the message thread, like
 * other painting.
 */
#include "TextAttributes.h"

namespace
{
// The fields are filled by position in styleOf's braces, so a change of their order has to be made
// there too.
struct Style
{
    juce::Font font;
    juce::Colour text, background;
    juce::Justification justification = juce::Justification::left;
    bool wraps = false, editable = false;
};

// The first cast that fits decides. Any other component gets black text on a transparent
// background, which sends drawnBehind to the window for the colour.
Style styleOf (juce::Component& component)
{
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
        return { editor->getFont(), editor->findColour (juce::TextEditor::textColourId), editor->findColour (juce::TextEditor::backgroundColourId), editor->getJustificationType(), editor->isMultiLine(), ! editor->isReadOnly() };

    if (auto* label = dynamic_cast<juce::Label*> (&component))
        return { label->getLookAndFeel().getLabelFont (*label), label->findColour (juce::Label::textColourId), label->findColour (juce::Label::backgroundColourId), label->getJustificationType(), false, false };

    if (auto* list = dynamic_cast<juce::ComboBox*> (&component))
        return { list->getLookAndFeel().getComboBoxFont (*list), list->findColour (juce::ComboBox::textColourId), list->findColour (juce::ComboBox::backgroundColourId), list->getJustificationType(), false, false };

    return { juce::Font(), juce::Colours::black, juce::Colours::transparentBlack, juce::Justification::left, false, false };
}

/** What is drawn behind the text: its own background over whatever its window draws there. */
juce::Colour drawnBehind (juce::Component& component, juce::Colour background)
{
    if (background.isOpaque())
        return background;

    // One pixel, one unit in from the component's corner, stands for the whole background: a
    // component at (20, 30) is sampled at (21, 31). The snapshot includes the component itself, so
    // a half-transparent background comes out already blended. A point outside the window gives no
    // image, and the component's own colour is used without its transparency.
    auto* window = component.getTopLevelComponent();
    auto corner = window->getLocalPoint (&component, juce::Point<int> (1, 1));
    auto image = window->createComponentSnapshot ({ corner.x, corner.y, 1, 1 }, true, 1.0f);
    return image.isValid() ? image.getPixelAt (0, 0).withAlpha (1.0f) : background.withAlpha (1.0f);
}

// Multiplying by 257 spreads 0 to 255 over the full 16 bits: 255 becomes 65535 and 128 becomes
// 32896. Alpha is dropped.
juce::String colourText (juce::Colour colour)
{
    // AT-SPI's colours have 16 bits a channel.
    return juce::String (colour.getRed() * 257) + "," + juce::String (colour.getGreen() * 257) + "," + juce::String (colour.getBlue() * 257);
}

// Only the horizontal flags count: centredRight also carries a vertical flag and still gives
// "right". Whatever is neither centred nor right is "left".
juce::String justificationText (juce::Justification justification)
{
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        return "center";

    if (justification.testFlags (juce::Justification::right))
        return "right";

    return "left";
}

juce::String familyOf (const juce::Font& font)
{
    // The framework's placeholder ("<Sans-Serif>") stands for the typeface it found.
    if (auto typeface = font.getTypefacePtr())
        if (auto name = typeface->getName(); name.isNotEmpty())
            return name;

    return font.getTypefaceName();
}
} // namespace

juce::String TextAttributes::language()
{
    // The first variable that is set and not empty wins: an empty LC_ALL with LANG at
    // "de_DE.UTF-8" gives "de-de".
    for (auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (auto* value = std::getenv (variable); value != nullptr && *value != 0)
        {
            // "en_GB.UTF-8@euro" is "en-gb"; "C.UTF-8" is "c".
            auto name = juce::String (value).upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false);
            return name.replaceCharacter ('_', '-').toLowerCase();
        }

    return "c";
}

juce::StringPairArray TextAttributes::of (juce::Component& component)
{
    auto style = styleOf (component);
    juce::StringPairArray attributes;

    attributes.set ("family-name", familyOf (style.font));
    // Whole points only: 12.6 is told as 13.
    attributes.set ("size", juce::String (juce::roundToInt (style.font.getHeightInPoints())));
    attributes.set ("weight", style.font.isBold() ? "700" : "400");
    attributes.set ("style", style.font.isItalic() ? "italic" : "normal");
    attributes.set ("variant", "normal");
    attributes.set ("stretch", "normal");
    attributes.set ("fg-color", colourText (style.text));
    attributes.set ("bg-color", colourText (drawnBehind (component, style.background)));
    attributes.set ("bg-full-height", "0");
    attributes.set ("language", language());
    attributes.set ("direction", "ltr");
    attributes.set ("justification", justificationText (style.justification));
    attributes.set ("wrap-mode", style.wraps ? "word" : "none");
    attributes.set ("editable", style.editable ? "true" : "false");
    attributes.set ("invisible", "false");
    attributes.set ("underline", style.font.isUnderlined() ? "single" : "none");
    attributes.set ("strikethrough", "false");
    attributes.set ("rise", "0");
    attributes.set ("scale", "1");
    attributes.set ("indent", "0");
    attributes.set ("left-margin", "0");
    attributes.set ("right-margin", "0");
    attributes.set ("pixels-above-lines", "0");
    attributes.set ("pixels-below-lines", "0");
    attributes.set ("pixels-inside-wrap", "0");
    return attributes;
}
