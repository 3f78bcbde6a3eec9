/*
 * Compares the widgets of an opened panel with the rows of panelWidgets, turning each widget's
 * state into text so that a failure shows readable words instead of flags and numbers. The helpers
 * pick a description by the widget's class, and the wording they produce is the one the table
 * uses, so both have to change together. Colours are checked in both directions: those listed must
 * be set, and no others may be. Further tests compare the stacking order of the children and the
 * exact information text.
 */
#include "PanelWidgetTable.h"
#include "testing/PanelHarness.h"

#include <algorithm>

namespace
{
// The fixed width of eight digits keeps leading zeros, so 0x001d1d1d stays readable as ARGB and
// sorting the strings gives the same order as sorting the numbers.
std::string hex (juce::uint32 value) { return juce::String::formatted ("0x%08x", value).toStdString(); }

// The flags are compared as a whole, since centredLeft is itself a combination of a horizontal and
// a vertical flag. Any other combination is reported by its number, so that an unexpected one
// still shows up in the failure text.
juce::String justificationName (juce::Justification j)
{
    switch (j.getFlags())
    {
        case juce::Justification::centredLeft:
            return "centredLeft";
        case juce::Justification::centredRight:
            return "centredRight";
        case juce::Justification::centred:
            return "centred";
        default:
            return "justification " + juce::String (j.getFlags());
    }
}

// Styles are joined by spaces in a fixed order, and a font with none of them reads "plain", as in
// "font 15 plain".
juce::String fontDescription (const juce::Font& f)
{
    juce::StringArray style;

    if (f.isBold())
        style.add ("bold");
    if (f.isItalic())
        style.add ("italic");
    if (f.isUnderlined())
        style.add ("underlined");

    return "font " + juce::String (f.getHeight()) + " " + (style.isEmpty() ? "plain" : style.joinIntoString (" "));
}

juce::String yesNo (bool condition, const juce::String& yes, const juce::String& no) { return condition ? yes : no; }

// Edges are listed as left, right, top, bottom whatever order the panel set them in. A button
// joined only at its lower edge, in group 1 and toggling, gives "connected on bottom, radio group
// 1, clicking toggles state".
juce::String describeButton (juce::Button& b)
{
    juce::StringArray edges;

    if (b.isConnectedOnLeft())
        edges.add ("left");
    if (b.isConnectedOnRight())
        edges.add ("right");
    if (b.isConnectedOnTop())
        edges.add ("top");
    if (b.isConnectedOnBottom())
        edges.add ("bottom");

    juce::StringArray p;
    p.add (edges.isEmpty() ? "not connected" : "connected on " + edges.joinIntoString (" and "));
    // The framework uses group id 0 for a button that belongs to no group.
    p.add (b.getRadioGroupId() != 0 ? "radio group " + juce::String (b.getRadioGroupId()) : "no radio group");
    p.add (yesNo (b.getClickingTogglesState(), "clicking toggles state", "clicking does not toggle"));
    return p.joinIntoString (", ");
}

// Both arrays are indexed by the framework's enum values, so their entries must stay in the order
// of those enums. The style list covers only the first five styles, and a later one is described
// by its number.
juce::String describeSlider (juce::Slider& s)
{
    const char* positions[] = { "no text box", "text box left", "text box right", "text box above", "text box below" };
    const char* styles[] = { "LinearHorizontal", "LinearVertical", "LinearBar", "LinearBarVertical", "Rotary" };

    juce::StringArray p;
    p.add ("range " + juce::String (s.getMinimum()) + ".." + juce::String (s.getMaximum()) + " step " + juce::String (s.getInterval()));
    p.add (s.getSliderStyle() < juce::numElementsInArray (styles) ? styles[s.getSliderStyle()] : "style " + juce::String (s.getSliderStyle()));
    p.add (positions[s.getTextBoxPosition()]);
    p.add (yesNo (s.isTextBoxEditable(), "editable", "not editable"));
    p.add (juce::String (s.getTextBoxWidth()) + " x " + juce::String (s.getTextBoxHeight()));
    return p.joinIntoString (", ");
}

juce::String describeLabel (juce::Label& l)
{
    juce::StringArray p;
    p.add (fontDescription (l.getFont()));
    p.add (justificationName (l.getJustificationType()));

    // The label is called uneditable only if both kinds of click are off. If a single click edits
    // it, that is reported and the double click is not mentioned.
    if (! l.isEditableOnSingleClick() && ! l.isEditableOnDoubleClick())
        p.add ("no editing on single or double click");
    else
        p.add (yesNo (l.isEditableOnSingleClick(), "edited on single click", "edited on double click"));

    p.add (yesNo (l.doesLossOfFocusDiscardChanges(), "loss of focus discards changes", "loss of focus keeps changes"));
    return p.joinIntoString (", ");
}

juce::String describeComboBox (juce::ComboBox& c)
{
    juce::StringArray p;
    p.add (yesNo (c.isTextEditable(), "text editable", "text not editable"));
    p.add (justificationName (c.getJustificationType()));
    p.add ("nothing selected \"" + c.getTextWhenNothingSelected() + "\"");
    p.add ("no choices \"" + c.getTextWhenNoChoicesAvailable() + "\"");
    return p.joinIntoString (", ");
}

juce::String describeTextEditor (juce::TextEditor& e)
{
    // Read-only hides the caret by itself; the box's own caret setting shows once that is lifted.
    e.setReadOnly (false);
    auto caretOfItsOwn = e.isCaretVisible();
    e.setReadOnly (true);

    // Word wrap has no getter: wrapped text stays within the box, unwrapped the last line runs far past it.
    auto wrapped = e.getTextWidth() <= e.getWidth();

    juce::StringArray p;
    p.add (yesNo (e.isMultiLine(), "multi-line", "single line"));
    p.add (yesNo (wrapped, "word wrap", "no word wrap"));
    p.add (yesNo (e.getReturnKeyStartsNewLine(), "return key starts a new line", "return key does not start a new line"));
    p.add (yesNo (e.isReadOnly(), "read-only", "editable"));
    p.add (yesNo (e.areScrollbarsShown(), "scrollbars", "no scrollbars"));
    p.add (yesNo (caretOfItsOwn, "caret", "no caret"));
    p.add (yesNo (e.isPopupMenuEnabled(), "popup menu", "no popup menu"));
    // A password character of 0 means that the text is shown as it is.
    p.add (e.getPasswordCharacter() == 0 ? juce::String ("no password character") : "password character " + juce::String::charToString (e.getPasswordCharacter()));
    p.add (fontDescription (e.getFont()));
    return p.joinIntoString (", ");
}

/** The properties the panel sets on a widget of this class, in the table's wording. */
juce::String describeProperties (juce::Component& w)
{
    // These classes are siblings below juce::Component, so at most one of the casts succeeds and
    // their order does not matter. A juce::TextButton is caught by the cast to its base class
    // juce::Button.
    if (auto* b = dynamic_cast<juce::Button*> (&w))
        return describeButton (*b);
    if (auto* s = dynamic_cast<juce::Slider*> (&w))
        return describeSlider (*s);
    if (auto* l = dynamic_cast<juce::Label*> (&w))
        return describeLabel (*l);
    if (auto* c = dynamic_cast<juce::ComboBox*> (&w))
        return describeComboBox (*c);
    if (auto* e = dynamic_cast<juce::TextEditor*> (&w))
        return describeTextEditor (*e);

    return "unknown widget";
}

/** What the widget shows as text: a slider its text box, a device list with nothing selected its placeholder. */
juce::String visibleText (juce::Component& w)
{
    if (auto* b = dynamic_cast<juce::Button*> (&w))
        return b->getButtonText();

    if (auto* s = dynamic_cast<juce::Slider*> (&w))
    {
        // The slider keeps its text box as a child label, and the first label among the children
        // is taken for it. Reading the label instead of the value checks what is on the screen,
        // formatting included.
        for (auto* child : s->getChildren())
            if (auto* textBox = dynamic_cast<juce::Label*> (child))
                return textBox->getText();

        return "(no text box)";
    }

    if (auto* l = dynamic_cast<juce::Label*> (&w))
        return l->getText();

    // Id 0 means that nothing is selected; the box then paints its placeholder, which getText()
    // does not return.
    if (auto* c = dynamic_cast<juce::ComboBox*> (&w))
        return c->getSelectedId() == 0 ? c->getTextWhenNothingSelected() : c->getText();

    if (auto* e = dynamic_cast<juce::TextEditor*> (&w))
        return e->getText();

    return "(no text)";
}

juce::String tooltipOf (juce::Component& w)
{
    // The tooltip interface is not a base of juce::Component, so the cast goes sideways through
    // the widget's real class. A widget without that interface counts as having an empty tooltip,
    // the same as one whose tooltip was never set.
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&w))
        return client->getTooltip();

    return {};
}

/** Every colour id set on the widget itself. A component keeps them among its
        properties as "jcclr_" and the id in hex; the framework offers no other way to list them.
    */
std::vector<std::string> coloursSetOn (juce::Component& w)
{
    std::vector<std::string> ids;

    // The digits behind the underscore are parsed and written again at full width, so
    // "jcclr_1000100" becomes "0x01000100" and can be compared with an id that went through hex().
    for (auto& property : w.getProperties())
        if (property.name.toString().startsWith ("jcclr_"))
            ids.push_back (hex ((juce::uint32) property.name.toString().fromFirstOccurrenceOf ("_", false, false).getHexValue32()));

    // Sorted because the order of the properties depends on when each colour was set, which is of
    // no interest here.
    std::sort (ids.begin(), ids.end());
    return ids;
}

// Looks at direct children only, hidden ones included, and returns the first of that name or null
// if there is none.
juce::Component* childNamed (juce::Component& panel, const juce::String& name)
{
    for (auto* child : panel.getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}
} // namespace

TEST_F (PanelTest, EveryWidgetIsBuiltAsTheTableSays)
{
    openPanel();

    for (auto& row : panelWidgets)
    {
        SCOPED_TRACE (row.componentName);
        auto* w = childNamed (*panel, row.componentName);
        // Ends the test at a missing widget, because everything below dereferences w.
        ASSERT_NE (w, nullptr) << "no widget named \"" << row.componentName << "\"";

        // The dereferenced pointer makes typeid report the class of the object itself, not
        // juce::Component.
        EXPECT_TRUE (typeid (*w) == row.widgetClass.type) << "is not a " << row.widgetClass.name;
        EXPECT_EQ (visibleText (*w).toStdString(), row.visibleText);
        EXPECT_EQ (tooltipOf (*w).toStdString(), row.tooltip);
        EXPECT_EQ (w->getBounds().toString().toStdString(), row.bounds.toString().toStdString()) << "bounds as x y width height";
        EXPECT_EQ (describeProperties (*w).toStdString(), row.properties);

        // A label sets three editor colours on itself; only what the panel adds beyond that counts.
        auto expectedSet = coloursSetOn (*row.widgetClass.createFresh());

        for (auto& colour : row.colours)
        {
            // This second trace adds the colour's name to the widget's, so that a failure tells
            // which id of which widget is meant.
            SCOPED_TRACE (colour.idName);

            if (colour.argb.has_value())
            {
                // The id may already be in the list because the class sets it too; such doubles
                // are removed after the loop.
                expectedSet.push_back (hex ((juce::uint32) colour.id));
                EXPECT_TRUE (w->isColourSpecified (colour.id)) << "not set on the widget";
                EXPECT_EQ (hex (w->findColour (colour.id).getARGB()), hex (*colour.argb));
            }
            else
            {
                EXPECT_FALSE (w->isColourSpecified (colour.id))
                    << "set to " << hex (w->findColour (colour.id).getARGB()) << ", but left to the look and feel on this widget";
            }
        }

        // std::unique drops only neighbouring doubles, so the sort has to come first. For a label,
        // the three ids of a fresh one and the three of its row make six; the editor's text and
        // background colours occur twice, which leaves four.
        std::sort (expectedSet.begin(), expectedSet.end());
        expectedSet.erase (std::unique (expectedSet.begin(), expectedSet.end()), expectedSet.end());
        EXPECT_EQ (coloursSetOn (*w), expectedSet) << "the colour ids set on the widget (its class's own included), and no others";
    }

    // The loop finds only what is missing from the panel. The count also reveals a widget that has
    // no row in the table.
    EXPECT_EQ (panel->getNumChildComponents(), (int) panelWidgets.size());
}

// addAndMakeVisible puts each new widget on top, so the child order is the creation order;
// the version label must lie above the information box it overlaps.
TEST_F (PanelTest, EachWidgetLiesAboveThoseCreatedBeforeIt)
{
    openPanel();

    // Comparing whole lists of names makes a failure print both orders, which shows at once which
    // widget has moved.
    std::vector<std::string> creationOrder, childOrder;

    for (auto& row : panelWidgets)
        creationOrder.push_back (row.componentName);

    for (auto* child : panel->getChildren())
        childOrder.push_back (child->getName().toStdString());

    EXPECT_EQ (childOrder, creationOrder) << "children from bottom to top";
}

// The two lengths differ because each of the two middle dots is one character but takes two bytes
// in UTF-8: 371 + 2 = 373. A dot that was decoded wrongly on its way into the box would change
// these numbers.
TEST_F (PanelTest, InformationTextIsExactToTheByte)
{
    openPanel();
    auto text = widget<juce::TextEditor> (*panel, "Infobox").getText();

    const std::vector<std::string> expectedLines {
        "This application allows the user to set the routing of the USB recorded signal between: ",
        "\xc2\xb7 Stereo Mix - A mix of Channel 1 and Channel 2 with Stereo Reverb.",
        "\xc2\xb7 Split - Independent Channel 1 (Left) and Channel 2 (Right) with no reverb.",
        "Using this software, the sensitivity level of each option can be adjusted by up to 10dB to suit your connected recording device/software.",
    };

    std::vector<std::string> lines;

    // The empty last argument means that no character counts as a quotation mark, so only line
    // feeds split the text.
    for (auto& line : juce::StringArray::fromTokens (text, "\n", ""))
        lines.push_back (line.toStdString());

    EXPECT_EQ (lines, expectedLines) << "lines split at line feeds";
    EXPECT_EQ (text.toStdString(), informationText);
    EXPECT_EQ (text.length(), 371) << "characters";
    EXPECT_EQ (text.getNumBytesAsUTF8(), 373u) << "bytes in UTF-8";
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_FALSE (text.endsWithChar ('\n'));
}
