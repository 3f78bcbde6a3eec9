// What a screen reader sees of the panel and hears from it without asking
// again: the tree on a fresh start, and the events when the mode, a level,
// the amplifier or the focus changes, whatever changed them.

#include <juce_core/juce_core.h>

#if JUCE_LINUX

#include "panel/tests/ScreenReaderFixture.h"
#include "testing/CaseTable.h"

#include <algorithm>

namespace
{
using Announced = std::vector<std::string>;

/** What changes at once is announced in one go, in no order a reader relies on. */
Announced sorted (Announced events)
{
    // The order is plain byte order, and repeats are kept: an event announced twice stays in the
    // list twice and fails the comparison.
    std::sort (events.begin(), events.end());
    return events;
}

// One fresh start and the whole tree expected from it, compared line by line and in order.
struct TreeCase
{
    const char* name;
    // Passed to start() as the settings to open with. The rows show their effect: readerStereo4
    // gives a mix slider at 4, readerSplit35 gives channel 1 at 3 and channel 2 at 5.
    Routing stored;
    bool amplifier;
    // One string per object, indented two spaces per level: states in the first brackets, then
    // relations, with a slider's value between them. The panel's children count from 0, which
    // gives the positions in the event table below: with an amplifier, 'Stereo Mix' is 3, 'Split'
    // is 4, the first caption and slider are 5 and 6, and the second pair, in split mode, 7 and 8.
    std::vector<std::string> tree;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TreeCase. Without it a failing row would be printed as raw bytes.
void PrintTo (const TreeCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const TreeCase treeCases[] = {
    { "StereoMix", readerStereo4, true, {
        "application 'Tamrin Mirovel' []",
        "  frame 'Tamrin Mirovel' [active enabled sensitive showing visible]",
        "    panel '' [enabled sensitive showing visible]",
        "      label 'Device Connection:' [enabled sensitive showing visible] [(label-for [combo box 'Device Connection:'])]",
        "      combo box 'Device Connection:' [collapsed enabled expandable focusable has-tooltip sensitive showing visible has-popup] [(labelled-by [label 'Device Connection:'])]",
        "      push button 'Refresh' [enabled focusable has-tooltip sensitive showing visible]",
        "      radio button 'Stereo Mix' [checked enabled focusable has-tooltip sensitive showing visible checkable] [(member-of [radio button 'Stereo Mix', radio button 'Split'])]",
        "      radio button 'Split' [enabled focusable has-tooltip sensitive showing visible checkable] [(member-of [radio button 'Stereo Mix', radio button 'Split'])]",
        "      label 'Sensitivity (dB)' [enabled sensitive showing visible] [(label-for [slider 'Sensitivity (dB)'])]",
        "      slider 'Sensitivity (dB)' [enabled focusable has-tooltip horizontal sensitive showing visible] value 4 [(labelled-by [label 'Sensitivity (dB)'])]",
        "      label 'This application allows the user to set...' [enabled multi-line sensitive showing visible read-only]",
        "      label 'V1.2' [enabled sensitive showing visible]" } },
    { "Split", readerSplit35, true, {
        "application 'Tamrin Mirovel' []",
        "  frame 'Tamrin Mirovel' [active enabled sensitive showing visible]",
        "    panel '' [enabled sensitive showing visible]",
        "      label 'Device Connection:' [enabled sensitive showing visible] [(label-for [combo box 'Device Connection:'])]",
        "      combo box 'Device Connection:' [collapsed enabled expandable focusable has-tooltip sensitive showing visible has-popup] [(labelled-by [label 'Device Connection:'])]",
        "      push button 'Refresh' [enabled focusable has-tooltip sensitive showing visible]",
        "      radio button 'Stereo Mix' [enabled focusable has-tooltip sensitive showing visible checkable] [(member-of [radio button 'Stereo Mix', radio button 'Split'])]",
        "      radio button 'Split' [checked enabled focusable has-tooltip sensitive showing visible checkable] [(member-of [radio button 'Stereo Mix', radio button 'Split'])]",
        "      label 'Sensitivity Ch1 (dB)' [enabled sensitive showing visible] [(label-for [slider 'Sensitivity Ch1 (dB)'])]",
        "      slider 'Sensitivity Ch1 (dB)' [enabled focusable has-tooltip horizontal sensitive showing visible] value 3 [(labelled-by [label 'Sensitivity Ch1 (dB)'])]",
        "      label 'Sensitivity Ch2 (dB)' [enabled sensitive showing visible] [(label-for [slider 'Sensitivity Ch2 (dB)'])]",
        "      slider 'Sensitivity Ch2 (dB)' [enabled focusable has-tooltip horizontal sensitive showing visible] value 5 [(labelled-by [label 'Sensitivity Ch2 (dB)'])]",
        "      label 'This application allows the user to set...' [enabled multi-line sensitive showing visible read-only]",
        "      label 'V1.2' [enabled sensitive showing visible]" } },
    { "NoAmplifier", readerStereo4, false, {
        "application 'Tamrin Mirovel' []",
        "  frame 'Tamrin Mirovel' [active enabled sensitive showing visible]",
        "    panel '' [enabled sensitive showing visible]",
        "      label 'Device Connection:' [enabled sensitive showing visible] [(label-for [combo box 'Device Connection:'])]",
        "      combo box 'Device Connection:' [collapsed enabled expandable focusable has-tooltip sensitive showing visible has-popup] [(labelled-by [label 'Device Connection:'])]",
        "      push button 'Refresh' [enabled focusable has-tooltip sensitive showing visible]",
        "      label 'This application allows the user to set...' [enabled multi-line sensitive showing visible read-only]",
        "      label 'V1.2' [enabled sensitive showing visible]" } },
};
// clang-format on

using TheTreeAReaderSees = CaseTable<ScreenReaderTest, TreeCase>;

// The whole list is compared, so a widget that should be hidden fails the test as surely as a
// missing one: the NoAmplifier row has neither mode buttons nor sliders between Refresh and the
// information text.
TEST_P (TheTreeAReaderSees, OnAFreshStart)
{
    start (GetParam().stored, GetParam().amplifier);
    EXPECT_EQ (desktop->readTree(), GetParam().tree);
}

// A TEST_P body runs for no row until its suite is instantiated. A new row in treeCases is picked
// up here by itself.
INSTANTIATE_TEST_SUITE_P (AccessibilityBus,
                          TheTreeAReaderSees,
                          ::testing::ValuesIn (treeCases),
                          ByRowName());

using TheTreeAtAScale = ScreenReaderTest;

// The alias gives these tests a suite name of their own in the listings while they share the one
// fixture class. The suites below do the same.
TEST_F (TheTreeAtAScale, LeavesOutNothingTheWindowShows)
{
    // A fractional desktop scale, as the window follows it: the framework's own test of what
    // shows would drop Refresh, the information and the version, all right of or below 602 x 428.
    struct Scale
    {
        // The scale factor belongs to the one Desktop of the process, not to this window. Setting
        // it in a constructor and restoring it in the destructor puts 1.0 back however the body is
        // left, so that later tests do not run at 1.5.
        Scale() { juce::Desktop::getInstance().setGlobalScaleFactor (1.5f); }
        ~Scale() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
    } scale;

    // The scale is already set when the window opens. No amplifier is needed, since the three
    // controls looked for show without one.
    start (readerStereo4, false);
    auto tree = desktop->readTree();

    // Each control is searched for as part of a line, so indentation, states and relations may
    // change without failing this test; the exact lines are the business of the tree cases above.
    for (auto* control : { "push button 'Refresh'", "label 'This application allows the user to set...'", "label 'V1.2'" })
        EXPECT_TRUE (std::any_of (tree.begin(), tree.end(), [control] (auto& line)
                                  { return line.find (control) != std::string::npos; }))
            << control << " is missing from " << ::testing::PrintToString (tree);

    // The answer is x, y, width and height; the argument 1 asks for them relative to the window,
    // not the screen. They are in scaled pixels: 672 is 448 times 1.5 and 216 is 144 times 1.5. As
    // 672 lies right of 602, Refresh is one of the controls that the limit named above would drop.
    EXPECT_EQ (desktop->ask (desktop->find ("push button 'Refresh'"), "call Component.GetExtents u 1").value, "(672 216 106 36)");
}

//==============================================================================
struct EventCase
{
    const char* name;
    Routing stored;
    bool amplifier;
    // The table is built before any test runs, so a row cannot hold a fixture. It is handed the
    // running one, after start().
    std::function<void (ScreenReaderTest&)> change;
    // Has to be written in sorted order, because the test sorts what it heard but not this list.
    // 'Split' comes before 'Stereo Mix', and "showing off" before "visible off". An empty list
    // means that the change must be silent.
    Announced announced;
};

void PrintTo (const EventCase& c, std::ostream* out) { *out << c.name; }

/** As the session bus and tamrinctl change the window: through the amplifier's link. */
auto throughTheLink (std::function<void (AmplifierLink&)> change)
{
    // The change is captured by copy: the returned function lives on in the table long after this
    // parameter has gone. The link is looked up when the row runs, as none exists while the table
    // is being built.
    return [change] (ScreenReaderTest& t)
    { change (*t.linkOf()); };
}

// clang-format off
const EventCase eventCases[] = {
    { "ALevelSetFromTheSessionBus", readerStereo4, true,
      throughTheLink ([] (AmplifierLink& l) { l.setLevel (AmplifierLink::Level::mix, 7); }),
      { "slider 'Sensitivity (dB)': value 7" } },
    { "ALevelOfTheOtherModeIsNotShownSoNotAnnounced", readerStereo4, true,
      throughTheLink ([] (AmplifierLink& l) { l.setLevel (AmplifierLink::Level::channel2, 9); }),
      {} },
    { "ADragAnnouncesOnce", readerSplit35, true,
      [] (ScreenReaderTest& t) { t.slider2Of().setValue (8.0, juce::sendNotificationSync); },
      { "slider 'Sensitivity Ch2 (dB)': value 8" } },
    { "TheModeSwitchedFromTheSessionBus", readerStereo4, true,
      throughTheLink ([] (AmplifierLink& l) { l.setMode (AmplifierParameters::splitMode.stereoMode); }),
      { "label 'Sensitivity Ch1 (dB)': name 'Sensitivity Ch1 (dB)'",
        "label 'Sensitivity Ch1 (dB)': text delete 'Sensitivity (dB)'",
        "label 'Sensitivity Ch1 (dB)': text insert 'Sensitivity Ch1 (dB)'",
        "panel '': add label 'Sensitivity Ch2 (dB)' at 7",
        "panel '': add slider 'Sensitivity Ch2 (dB)' at 8",
        "radio button 'Split': checked on",
        "radio button 'Stereo Mix': checked off",
        "slider 'Sensitivity Ch1 (dB)': name 'Sensitivity Ch1 (dB)'",
        "slider 'Sensitivity Ch1 (dB)': value 3" } },
    { "BackToStereoMixHidesTheSecondSlider", readerSplit35, true,
      throughTheLink ([] (AmplifierLink& l) { l.setMode (AmplifierParameters::stereoMixMode.stereoMode); }),
      { "label 'Sensitivity (dB)': name 'Sensitivity (dB)'",
        "label 'Sensitivity (dB)': text delete 'Sensitivity Ch1 (dB)'",
        "label 'Sensitivity (dB)': text insert 'Sensitivity (dB)'",
        "label 'Sensitivity Ch2 (dB)': showing off",
        "label 'Sensitivity Ch2 (dB)': visible off",
        "panel '': remove label 'Sensitivity Ch2 (dB)' at 7",
        "panel '': remove slider 'Sensitivity Ch2 (dB)' at 8",
        "radio button 'Split': checked off",
        "radio button 'Stereo Mix': checked on",
        "slider 'Sensitivity (dB)': name 'Sensitivity (dB)'",
        "slider 'Sensitivity (dB)': value 4",
        "slider 'Sensitivity Ch2 (dB)': showing off",
        "slider 'Sensitivity Ch2 (dB)': visible off" } },
    { "TheAmplifierGoes", readerStereo4, true,
      [] (ScreenReaderTest& t) { t.unplug(); },
      { "combo box 'Device Connection:': text delete 'TAMRIN Sim'",
        "combo box 'Device Connection:': text insert 'Please select...'",
        "label 'Sensitivity (dB)': showing off",
        "label 'Sensitivity (dB)': visible off",
        "panel '': remove label 'Sensitivity (dB)' at 5",
        "panel '': remove radio button 'Split' at 4",
        "panel '': remove radio button 'Stereo Mix' at 3",
        "panel '': remove slider 'Sensitivity (dB)' at 6",
        "radio button 'Split': showing off",
        "radio button 'Split': visible off",
        "radio button 'Stereo Mix': showing off",
        "radio button 'Stereo Mix': visible off",
        "slider 'Sensitivity (dB)': showing off",
        "slider 'Sensitivity (dB)': visible off" } },
    { "TheAmplifierComes", readerSplit35, false,
      [] (ScreenReaderTest& t) { t.plugIn(); },
      { "combo box 'Device Connection:': text delete 'Please select...'",
        "combo box 'Device Connection:': text insert 'TAMRIN Sim'",
        "panel '': add label 'Sensitivity Ch1 (dB)' at 5",
        "panel '': add label 'Sensitivity Ch2 (dB)' at 7",
        "panel '': add radio button 'Split' at 4",
        "panel '': add radio button 'Stereo Mix' at 3",
        "panel '': add slider 'Sensitivity Ch1 (dB)' at 6",
        "panel '': add slider 'Sensitivity Ch2 (dB)' at 8" } },
    { "TabMovesTheFocus", readerStereo4, true,
      [] (ScreenReaderTest& t) { t.press (juce::KeyPress (juce::KeyPress::tabKey)); },
      { "combo box 'Device Connection:': focused on" } },
};
// clang-format on

using WhatAReaderHears = CaseTable<ScreenReaderTest, EventCase>;

// Take TheModeSwitchedFromTheSessionBus: the window starts in stereo mix at 4, and the link
// switches it to split. The first caption and slider are renamed in place and the slider's value
// goes from 4 to 3, while the second pair is added at 7 and 8. The new slider brings its value 5
// with it, so no value event is expected for it.
TEST_P (WhatAReaderHears, WhenTheWindowChanges)
{
    auto& row = GetParam();
    start (row.stored, row.amplifier);

    // What start() itself caused must have been taken by now, or it would be counted as part of
    // the change; the row that expects nothing at all would show it.
    row.change (*this);
    EXPECT_EQ (sorted (desktop->takeEvents()), row.announced);

    // Once: nothing more is heard while nothing changes.
    deliverPendingMessages();
    // The first takeEvents() emptied the list, so whatever is found here was announced late, by a
    // message still queued after the change.
    EXPECT_EQ (desktop->takeEvents(), Announced {});
}

INSTANTIATE_TEST_SUITE_P (AccessibilityBus,
                          WhatAReaderHears,
                          ::testing::ValuesIn (eventCases),
                          ByRowName());

//==============================================================================
using TheFocusAReaderFollows = ScreenReaderTest;

// The mode buttons are a single stop for the Tab key: focus goes to 'Split', the one switched on,
// and 'Stereo Mix' is passed over.
TEST_F (TheFocusAReaderFollows, ThroughTheControlsAndBackToThePanel)
{
    start (readerSplit35, true);
    std::vector<std::string> focused;

    // Five stops and one more press, which shows that the focus wraps round to the device list.
    for (int i = 0; i < 6; ++i)
    {
        press (juce::KeyPress (juce::KeyPress::tabKey));

        // Keeps just the objects that gained the focus, cut off before ": focused on". In "combo
        // box 'Device Connection:': focused on" the match is at 30, after the closing quote, so
        // the colon inside the name does no harm. An object announced twice for one press would be
        // listed twice and fail the comparison.
        for (auto& event : desktop->takeEvents())
            if (auto at = event.find (": focused on"); at != std::string::npos)
                focused.push_back (event.substr (0, at));
    }

    EXPECT_EQ (focused, (std::vector<std::string> { "combo box 'Device Connection:'", "push button 'Refresh'", "radio button 'Split'", "slider 'Sensitivity Ch1 (dB)'", "slider 'Sensitivity Ch2 (dB)'", "combo box 'Device Connection:'" }));
}

TEST_F (TheFocusAReaderFollows, AndGivesIt)
{
    start (readerStereo4, true);

    // The focus is asked for over the bus, as a reader does it, and not through the component.
    auto answer = desktop->ask (desktop->find ("slider 'Sensitivity (dB)'"), "call Component.GrabFocus");
    EXPECT_EQ (answer.value, "true");
    EXPECT_EQ (sorted (desktop->takeEvents()), (Announced { "slider 'Sensitivity (dB)': focused on" }));

    // The keyboard goes on from there, as from a click on the slider.
    press (juce::KeyPress (juce::KeyPress::rightKey));
    // One step right of the stored 4 is 5, sent as a single data entry message. The list holds
    // nothing else, so taking the focus must not send anything to the amplifier by itself.
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 06 05" }));
}

TEST_F (TheFocusAReaderFollows, ButNotWhereTheKeyboardCannotGo)
{
    start (readerStereo4, true);
    // Puts the focus in a known place first. An assertion, because the checks in the loop mean
    // nothing if Refresh never had it.
    ASSERT_EQ (desktop->ask (desktop->find ("push button 'Refresh'"), "call Component.GrabFocus").value, "true");
    // Drops the event of Refresh gaining the focus, which the first round of the loop would
    // otherwise find.
    desktop->takeEvents();

    // As GTK: false, and the focus stays where it was.
    for (auto* object : { "panel ''", "frame 'Tamrin Mirovel'", "label 'Device Connection:'", "label 'V1.2'", "label 'This application allows the user to set...'" })
    {
        EXPECT_EQ (desktop->ask (desktop->find (object), "call Component.GrabFocus").value, "false") << object;
        // Null if a refused request had taken the focus away altogether; the comparison then
        // reports "nothing" instead of crashing.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_EQ (focused != nullptr ? focused->getName() : "nothing", "Refresh") << object;
        // Also empties the list for the next round, so a stray event is reported against the
        // object that caused it.
        EXPECT_EQ (desktop->takeEvents(), Announced {}) << object;
    }
}

//==============================================================================
using WindowsAReaderSees = ScreenReaderTest;

TEST_F (WindowsAReaderSees, OpeningClosingAndTakingTheFocus)
{
    start (readerStereo4, true);

    // Another window of the program opens and takes the focus, as a message box does.
    juce::Label message ("message", "Settings not saved");
    message.setSize (300, 100);
    // Declared after the label it shows, so the window is destroyed first even if the test is left
    // early.
    auto box = std::make_unique<HeadlessWindow> (message, HeadlessWindow::Accessibility::on);
    box->setName ("Settings not saved");
    box->activate();
    // A label does not take the keyboard focus by default; without this the next line would not
    // give it to the label.
    message.setWantsKeyboardFocus (true);
    message.grabKeyboardFocus();

    // Not sorted, unlike the event table: here the order counts. The old frame is deactivated
    // before the new one is activated, and the focus event comes last. The new frame is at 1
    // because the main window is at 0.
    EXPECT_EQ (desktop->takeEvents(), (Announced { "application 'Tamrin Mirovel': add frame 'Settings not saved' at 1", "frame 'Settings not saved': window create", "frame 'Tamrin Mirovel': window deactivate", "frame 'Tamrin Mirovel': active off", "frame 'Settings not saved': window activate", "frame 'Settings not saved': active on", "label 'Settings not saved': focused on" }));

    // Destroys the window here and not at the end of the test, so that its events can be read.
    box = nullptr;
    EXPECT_EQ (desktop->takeEvents(), (Announced { "application 'Tamrin Mirovel': remove frame 'Settings not saved' at 1", "frame 'Settings not saved': window destroy" }));
}

//==============================================================================
using ControlsAReaderSees = ScreenReaderTest;

TEST_F (ControlsAReaderSees, AsTheFrameworkDescribesThemWithoutMoreWork)
{
    start (readerStereo4, true);

    // A list of the framework's in a window of its own, as the program might add one.
    struct Names final : public juce::ListBoxModel
    {
        int getNumRows() override { return 3; }
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
        // An index outside the three names gives an empty string, as StringArray checks its range.
        juce::String getNameForRow (int row) override { return juce::StringArray ("First", "Second", "Third")[row]; }
    } names;

    // The list keeps a plain pointer to its model, so names has to be declared before it and
    // outlive it.
    juce::ListBox list ("Names", &names);
    list.setTitle ("Names");
    list.setSize (200, 120);
    // Makes the list ask the model for its number of rows.
    list.updateContent();
    auto listWindow = std::make_unique<HeadlessWindow> (list, HeadlessWindow::Accessibility::on);
    listWindow->setName ("Names");
    deliverPendingMessages();

    auto second = desktop->find ("list item 'Second'");
    // Stops here if the row was not found, and prints the tree, as the questions below would have
    // no object to go to.
    ASSERT_FALSE (second.empty()) << ::testing::PrintToString (desktop->readTree());
    // Row and column count from 0, so the second name in a list of one column is at row 1, column
    // 0.
    EXPECT_EQ (desktop->ask (second, "get TableCell.Position").value, "(1 0)");
    // Row, column, rows spanned and columns spanned: the same cell, one by one.
    EXPECT_EQ (desktop->ask (second, "call TableCell.GetRowColumnSpan").value, "1 0 1 1");
    EXPECT_EQ (desktop->ask (second, "get TableCell.Table").value, "list 'Names'");
    // The error's name is 42 characters long; cutting there leaves out the message text that
    // follows it.
    EXPECT_EQ (desktop->ask (desktop->find ("push button 'Refresh'"), "get TableCell.Position").error.substr (0, 42), "org.freedesktop.DBus.Error.UnknownProperty") << "a button is in no table";
}

//==============================================================================
using ObjectsAReaderHolds = ScreenReaderTest;

TEST_F (ObjectsAReaderHolds, NameNothingOnceTheirWidgetHasGone)
{
    start (readerSplit35, true);
    // Both objects are looked up while the panel is open, as a reader keeps them from earlier. The
    // slider could not be found afterwards.
    auto slider = desktop->find ("slider 'Sensitivity Ch2 (dB)'");
    auto frame = desktop->find ("frame 'Tamrin Mirovel'");
    ASSERT_FALSE (slider.empty());

    closePanel();
    deliverPendingMessages();
    // Drops what closing the panel sent to the port, so that the last check sees just what the
    // requests below cause.
    ports.takeEvents();

    // Reading and writing are both tried. The one that sets the value to 3 matters most: it must
    // not reach a slider that has gone, nor the amplifier behind it. The error name compared is 40
    // characters long.
    for (auto* request : { "get Accessible.Name", "call Accessible.GetState", "get Value.CurrentValue", "set Value.CurrentValue d 3", "call Component.GetExtents u 0" })
        EXPECT_EQ (desktop->ask (slider, request).error.substr (0, 40), "org.freedesktop.DBus.Error.UnknownObject") << request;

    // The window outlives the panel: its frame still answers, with no children left.
    EXPECT_EQ (desktop->ask (frame, "call Accessible.GetChildren").value, "[]");
    EXPECT_EQ (ports.takeEvents(), Events {});
}
} // namespace

#endif
