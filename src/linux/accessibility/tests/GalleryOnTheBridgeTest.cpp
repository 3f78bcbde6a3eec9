// The bridge with another program's widgets, the framework's own: a reader's
// requests on the accessibility bus against what the widgets then show.

#include <juce_core/juce_core.h>

#if JUCE_LINUX

#include "GalleryWidgets.h"
#include "linux/accessibility/AccessibilityBridge.h"
#include "linux/accessibility/tests/DesktopAccessibility.h"
#include "testing/HeadlessWindow.h"
#include "testing/PrivateSessionBus.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a private bus, a desktop played on it, the gallery in a headless window and a
// bridge of its own, all in one process. Nothing is answered unless the message loop runs, so the
// tests reach the bridge through the desktop's calls, which run the loop while they wait.
class GalleryOnTheBridgeTest : public ::testing::Test
{
protected:
    // The order matters: the launcher is on the bus with accessibility enabled, and the window is
    // named, placed and active, before the bridge is made and looks for them. A failed ASSERT here
    // leaves SetUp at once; the test's body is then skipped, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";
        desktop = std::make_unique<DesktopAccessibility> (daemon.getAddress());
        ASSERT_TRUE (desktop->isConnected());
        desktop->startLauncher (true);

        window = std::make_unique<HeadlessWindow> (widgets, HeadlessWindow::Accessibility::on);
        window->setName ("Widget Gallery");
        // Away from the screen's corner, so that the screen's, the window's and a parent's coordinates differ.
        window->setTopLeftPosition (100, 50);
        window->activate();

        bridge = std::make_unique<AccessibilityBridge> ("Widget Gallery");
        // Joining takes messages both ways between the bridge and the registry, so the loop has to
        // run here. Without the wait a test could look for objects before the application's bus
        // name is known to the desktop.
        ASSERT_TRUE (desktop->waitFor ([this]
                                       { return bridge->isEmbedded(); }))
            << "the gallery did not join the registry";
    }

    // Takes things down in the reverse of their making: the bridge goes while the window and the
    // bus still exist, and the desktop's connection closes before the daemon does. After a SetUp
    // that ended early some of these are still null, and resetting them does nothing.
    void TearDown() override
    {
        bridge = nullptr;
        window = nullptr;
        desktop = nullptr;
    }

    // Finds the object by its label anew for each request. A label that is not in the tree is
    // recorded as a failure but does not stop the test: the request still goes out with the empty
    // path. Tests that cannot go on without the object call find themselves and assert.
    DesktopAccessibility::Answer ask (const std::string& object, const std::string& request)
    {
        auto path = desktop->find (object);
        EXPECT_FALSE (path.empty()) << "no " << object << " in the tree";
        return desktop->ask (path, request);
    }

    // Declared first, so destroyed last, after everything that is connected to it.
    PrivateSessionBus daemon;
    std::unique_ptr<DesktopAccessibility> desktop;
    // Declared before the window that shows them, so that they outlive it; tests also read them
    // directly to see what a request has changed.
    GalleryWidgets widgets;
    std::unique_ptr<HeadlessWindow> window;
    std::unique_ptr<AccessibilityBridge> bridge;
};

struct ReadCase
{
    // Becomes the end of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    const char* object;
    // After the member come the arguments' D-Bus signature and then their values: "iiu 5 25 2" is
    // two signed integers, 5 and 25, and an unsigned 2.
    const char* request;
    // The reply as text, with references to objects given as their labels; empty where the request
    // is refused.
    const char* answer;
    const char* error = ""; // the error's name and reason where it is refused
};

// GoogleTest finds this by the argument's type, so it has to stay in ReadCase's namespace. Without
// it a failure would print the struct's bytes.
void PrintTo (const ReadCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const ReadCase readCases[] = {
    { "ASliderIsLabelledByItsAttachedLabel", "slider 'Volume'", "call Accessible.GetRelationSet", "[(2 [label 'Volume'])]" },
    { "TheAttachedLabelLabelsItsSlider",    "label 'Volume'", "call Accessible.GetRelationSet", "[(1 [slider 'Volume'])]" },
    { "TheRadioPairAreMembersOfOneGroup",   "radio button 'Large'", "call Accessible.GetRelationSet", "[(5 [radio button 'Small', radio button 'Large'])]" },
    { "AnEditorsTextIsWhatItHolds",         "entry 'Notes'", "call Text.GetText ii 0 -1", "Editable" },
    { "AComboBoxsTextIsItsChoice",          "combo box 'Green'", "call Text.GetText ii 0 -1", "Green" },
    { "AListHasItsRows",                    "list 'Fruit'", "get Accessible.ChildCount", "3" },
    { "AListsFirstChildIsItsFirstRow",      "list 'Fruit'", "call Accessible.GetChildAtIndex i 0", "list item 'Apple'" },
    { "EveryObjectBelongsToTheApplication", "list item 'Apple'", "call Accessible.GetApplication", "application 'Widget Gallery'" },
    { "AnEditorAnswersText",                "entry 'Notes'", "call Accessible.GetInterfaces", "[org.a11y.atspi.Accessible, org.a11y.atspi.Collection, org.a11y.atspi.Component, org.a11y.atspi.Text]" },
    { "NoObjectManagesItsDescendants",      "list 'Fruit'", "call Collection.GetActiveDescendant", "null" },
    { "APositionOnTheScreen",               "slider 'Volume'", "call Component.GetPosition u 0", "210 128" },
    { "APositionInTheWindow",               "slider 'Volume'", "call Component.GetPosition u 1", "110 78" },
    { "ARowsExtentsInItsList",              "list item 'Banana'", "call Component.GetExtents u 2", "(0 20 380 20)" },
    { "ARowsExtentsInTheWindow",            "list item 'Banana'", "call Component.GetExtents u 1", "(10 166 380 20)" },
    { "APointOfTheRowInItsList",            "list item 'Banana'", "call Component.Contains iiu 5 25 2", "true" },
    { "APointOfTheNextRowInTheList",        "list item 'Banana'", "call Component.Contains iiu 5 45 2", "false" },
    { "TheRowAtAPointOfTheWindow",          "list 'Fruit'", "call Component.GetAccessibleAtPoint iiu 20 170 1", "list item 'Banana'" },
    { "APositionInCoordinatesOfNoKind",     "slider 'Volume'", "call Component.GetPosition u 3", "", "org.freedesktop.DBus.Error.InvalidArgs: Coordinates are 0 (the screen), 1 (the window) or 2 (the parent), not 3" },
    { "APointInCoordinatesOfNoKind",        "list 'Fruit'", "call Component.GetAccessibleAtPoint iiu 20 170 3", "", "org.freedesktop.DBus.Error.InvalidArgs: Coordinates are 0 (the screen), 1 (the window) or 2 (the parent), not 3" },
    { "ACharactersExtentsOfNoKind",         "entry 'Notes'", "call Text.GetCharacterExtents iu 0 3", "", "org.freedesktop.DBus.Error.InvalidArgs: Coordinates are 0 to 2, not 3" },
    { "ARangesExtentsOfNoKind",             "entry 'Notes'", "call Text.GetRangeExtents iiu 0 2 7", "", "org.freedesktop.DBus.Error.InvalidArgs: Coordinates are 0 to 2, not 7" },
    { "AnOffsetAtAPointOfNoKind",           "entry 'Notes'", "call Text.GetOffsetAtPoint iiu 20 120 3", "", "org.freedesktop.DBus.Error.InvalidArgs: Coordinates are 0 to 2, not 3" },
};
// clang-format on

class GalleryReadTest : public GalleryOnTheBridgeTest
    , public ::testing::WithParamInterface<ReadCase>
{
};

// The positions in the cases hang together. The slider at 110, 78 in the window is at 210, 128 on
// the screen, as the window is at 100, 50. Banana is at 0, 20 in its list and 10, 166 in the
// window, so the list begins at 10, 146; the window's point 20, 170 is then 10, 24 in the list,
// within Banana's rows of pixels from 20 to 39. Moving the window or a widget changes these
// answers.
TEST_P (GalleryReadTest, AnswersAsTheWidgetShows)
{
    auto answer = ask (GetParam().object, GetParam().request);
    // A case that expects an answer has an empty error, so an unexpected refusal shows its reason
    // here.
    EXPECT_EQ (answer.error, GetParam().error);
    EXPECT_EQ (answer.value, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P (Gallery, GalleryReadTest, ::testing::ValuesIn (readCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (GalleryOnTheBridgeTest, ACharacterIsWhereItsOffsetIsInEachKindOfCoordinates)
{
    auto editor = desktop->find ("entry 'Notes'");
    ASSERT_FALSE (editor.empty());

    // Extents of the character at offset 3, whose reply is four numbers parted by spaces: x, y,
    // width, height. The checks within are EXPECTs because a fatal assertion cannot be used in a
    // function that returns a value. After a refusal the missing numbers read as 0, which gives an
    // empty rectangle.
    auto extentsIn = [&] (int coordinates)
    {
        auto answer = desktop->ask (editor, "call Text.GetCharacterExtents iu 3 " + std::to_string (coordinates));
        EXPECT_EQ (answer.error, "");
        auto numbers = juce::StringArray::fromTokens (juce::String (answer.value), " ", "");
        EXPECT_EQ (numbers.size(), 4) << answer.value;
        return juce::Rectangle<int> (numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue());
    };

    // The editor is 10, 112 in the window, which is 100, 50 on the screen; its parent holds the whole window.
    auto onScreen = extentsIn (0), inWindow = extentsIn (1), inParent = extentsIn (2);
    // Stops here if no extents came, since empty rectangles could satisfy some of the comparisons
    // that follow.
    ASSERT_FALSE (onScreen.isEmpty());
    EXPECT_EQ (onScreen.getPosition() - inWindow.getPosition(), juce::Point<int> (100, 50));
    EXPECT_EQ (inParent, inWindow);
    // The whole character must lie within the editor, which spans 10 to 190 across and 112 to 136
    // down.
    EXPECT_TRUE (juce::Rectangle<int> (10, 112, 180, 24).contains (inWindow)) << inWindow.toString();

    // Just within the character's left edge: the framework gives the caret's place nearest the point.
    for (auto [coordinates, area] : { std::pair { 0, onScreen }, { 1, inWindow }, { 2, inParent } })
    {
        // The way back from a point to an offset: each kind of coordinates has to be undone by the
        // same shift that made its rectangle, or the offset found is not 3.
        auto point = juce::Point<int> (area.getX() + 1, area.getCentreY());
        auto offset = desktop->ask (editor, "call Text.GetOffsetAtPoint iiu " + std::to_string (point.x) + " " + std::to_string (point.y) + " " + std::to_string (coordinates));
        EXPECT_EQ (offset.value, "3") << "in coordinates " << coordinates;
    }

    // The end of a range is not part of it, so 3 to 4 is the one character at offset 3 and its
    // extents in the window must equal that character's.
    auto range = desktop->ask (editor, "call Text.GetRangeExtents iiu 3 4 1");
    EXPECT_EQ (range.value, (juce::String (inWindow.getX()) + " " + juce::String (inWindow.getY()) + " " + juce::String (inWindow.getWidth()) + " " + juce::String (inWindow.getHeight())).toStdString());
}

/** Collection's rule for objects of one role, whatever their states, attributes and interfaces.
    The roles are a set of bits, bit n of word w for role n + 32 w.
*/
void appendRuleForRole (sd_bus_message* m, Atspi::Role role)
{
    // Just enough words to reach the role's bit, which is therefore in the last one. A role of 40
    // gives two words, 40 / 32 + 1, with bit 8 set in the second.
    std::vector<int32_t> roles ((size_t) role / 32 + 1, 0);
    // Shifted as unsigned, because bit 31 would not fit a signed 1.
    roles.back() = (int32_t) (1u << ((uint32_t) role % 32));

    // The fields must be appended in exactly this signature's order: states, attributes, roles and
    // interfaces, each followed by how it is to match, then whether the rule is inverted.
    sd_bus_message_open_container (m, 'r', "aiia{ss}iaiiasib");
    // The 0 is the number of elements, so the array is empty; the 1 is its match type.
    sd_bus_message_append (m, "aii", 0, 1);
    sd_bus_message_append (m, "a{ss}i", 0, 1);
    // The size is in bytes, not elements. The words are copied into the message, so the vector may
    // end with this function.
    sd_bus_message_append_array (m, 'i', roles.data(), roles.size() * sizeof (int32_t));
    sd_bus_message_append (m, "i", 1);
    sd_bus_message_append (m, "asib", 0, 1, 0);
    sd_bus_message_close_container (m);
}

TEST_F (GalleryOnTheBridgeTest, CollectionFindsTheRowsInTheTreesOrder)
{
    auto frame = desktop->find ("frame 'Widget Gallery'");
    auto apple = desktop->find ("list item 'Apple'");
    auto cherry = desktop->find ("list item 'Cherry'");
    auto list = desktop->find ("list 'Fruit'");
    ASSERT_FALSE (frame.empty() || apple.empty() || cherry.empty() || list.empty());

    // Only the reply's text is kept: a search that finds nothing reads "[]", while a refused one
    // reads "", so the two still differ in the comparisons.
    auto matches = [&] (const std::string& below, Atspi::Role role, uint32_t sortOrder, bool traverse)
    {
        return desktop->call (below, "Collection", "GetMatches", [&] (sd_bus_message* m)
                              {
                                  appendRuleForRole (m, role);
                                  // In order: the sort order, the greatest number of matches,
                                  // where 0 sets no limit, and whether to look deeper than the
                                  // children.
                                  sd_bus_message_append (m, "uib", sortOrder, 0, (int) traverse); })
            .value;
    };

    EXPECT_EQ (matches (frame, Atspi::Role::listItem, 0, true), "[list item 'Apple', list item 'Banana', list item 'Cherry']");
    EXPECT_EQ (matches (frame, Atspi::Role::listItem, 4, true), "[list item 'Cherry', list item 'Banana', list item 'Apple']");
    EXPECT_EQ (matches (frame, Atspi::Role::list, 0, true), "[list 'Fruit']");
    // The rows are the list's children, not the frame's, so without traversal the frame finds
    // none, and the same request to the list finds all three.
    EXPECT_EQ (matches (frame, Atspi::Role::listItem, 0, false), "[]");
    EXPECT_EQ (matches (list, Atspi::Role::listItem, 0, false), "[list item 'Apple', list item 'Banana', list item 'Cherry']");

    // After Apple among its siblings; before Cherry in the whole tree's order.
    auto after = desktop->call (frame, "Collection", "GetMatchesFrom", [&] (sd_bus_message* m)
                                {
                                    // The object to start from goes before the rule, and is itself
                                    // left out of the matches.
                                    sd_bus_message_append (m, "o", apple.c_str());
                                    appendRuleForRole (m, Atspi::Role::listItem);
                                    sd_bus_message_append (m, "uuib", 0, 1, 0, 0); });
    EXPECT_EQ (after.value, "[list item 'Banana', list item 'Cherry']") << after.error;

    auto before = desktop->call (frame, "Collection", "GetMatchesTo", [&] (sd_bus_message* m)
                                 {
                                     sd_bus_message_append (m, "o", cherry.c_str());
                                     appendRuleForRole (m, Atspi::Role::listItem);
                                     // This call takes one more flag than GetMatchesFrom, between
                                     // the tree order (2) and the count. The matches still come in
                                     // the tree's order, not backwards from Cherry.
                                     sd_bus_message_append (m, "uubib", 0, 2, 0, 0, 1); });
    EXPECT_EQ (before.value, "[list item 'Apple', list item 'Banana']") << before.error;
}

/** "role 'name'" of each object of the tree as read, in its order. */
std::vector<std::string> labelsOf (const std::vector<std::string>& lines)
{
    std::vector<std::string> labels;

    for (auto& line : lines)
    {
        auto text = juce::String (line).trimStart();
        // From the start to the second quote, inclusive: in "slider 'Volume' 7" the quotes are at
        // 7 and 14, so the first 15 characters are kept. A name with an apostrophe in it would be
        // cut there.
        labels.push_back (text.substring (0, text.indexOfChar (text.indexOfChar ('\'') + 1, '\'') + 1).toStdString());
    }

    return labels;
}

// Holds three accounts of the tree against each other: the walk from object to object, the cache's
// list, and the nodes named by introspection.
TEST_F (GalleryOnTheBridgeTest, TheCacheAndTheObjectPathsHoldTheWholeTreeInItsOrder)
{
    auto inTree = labelsOf (desktop->readTree());
    // The fixed count keeps two empty lists from passing as equal; it changes with the gallery's
    // widgets.
    ASSERT_EQ (inTree.size(), 15u);

    // Each item begins with the object's reference, then the application's.
    auto items = desktop->call (Atspi::cachePath, "Cache", "GetItems");
    ASSERT_EQ (items.error, "");
    std::vector<std::string> cached;

    // Splitting at "(" gives one piece an item, after an empty one for what precedes the first.
    // The application's own item reads "application 'Widget Gallery' application 'Widget
    // Gallery'"; the space at the start of the text searched for keeps its first label from being
    // cut away.
    for (auto& item : juce::StringArray::fromTokens (juce::String (items.value).removeCharacters ("[]"), "(", ""))
        if (item.isNotEmpty())
            cached.push_back (item.upToFirstOccurrenceOf (" application 'Widget Gallery'", false, false).toStdString());

    EXPECT_EQ (cached, inTree);

    // Introspection names a node for each object: the root and one number each.
    auto xml = desktop->call (Atspi::objectPrefix, "org.freedesktop.DBus.Introspectable", "Introspect");
    ASSERT_EQ (xml.error, "");
    auto nodes = juce::StringArray::fromLines (juce::String (xml.value));
    nodes.removeEmptyStrings();
    int named = 0;

    // Counts on one node a line. The enclosing node has no name attribute of this form at the
    // start of its line, or the count would be one too many.
    for (auto& line : nodes)
        named += line.trim().startsWith ("<node name=") ? 1 : 0;

    EXPECT_EQ (named, (int) inTree.size()) << xml.value;
    EXPECT_TRUE (juce::String (xml.value).contains ("<node name=\"root\"/>"));
}

TEST_F (GalleryOnTheBridgeTest, AReaderSetsTheSlidersValue)
{
    auto answer = ask ("slider 'Volume'", "set Value.CurrentValue d 7");
    EXPECT_EQ (answer.error, "");
    // Read from the widget itself, with the loop running, so that the change may also arrive after
    // the reply.
    EXPECT_TRUE (desktop->waitFor ([this]
                                   { return widgets.volume.getValue() == 7.0; }))
        << widgets.volume.getValue();
}

TEST_F (GalleryOnTheBridgeTest, AReadersClickChecksTheOtherRadioButton)
{
    auto answer = ask ("radio button 'Large'", "call Action.DoAction i 0");
    EXPECT_EQ (answer.error, "");
    // Both buttons are checked, since the click on one must also clear the other in its group.
    EXPECT_TRUE (desktop->waitFor ([this]
                                   { return widgets.large.getToggleState() && ! widgets.small.getToggleState(); }));
}

TEST_F (GalleryOnTheBridgeTest, AReadOnlyEditorRefusesText)
{
    auto answer = ask ("label 'Summary'", "call EditableText.SetTextContents s Changed");
    // Any refusal will do. A missing label cannot pass for one, because ask records that as a
    // failure of its own.
    EXPECT_NE (answer.error, "");
    EXPECT_EQ (widgets.summary.getText(), "Read only");
}
} // namespace

#endif
