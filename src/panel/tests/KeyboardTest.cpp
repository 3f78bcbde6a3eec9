// The panel from the keyboard: key presses go into the framework where the
// system's would (a window on a peer without a display), and what reaches the
// amplifier is read at the MIDI seam.

#include "panel/tests/PanelPixels.h"
#include "testing/PanelSpy.h"
#include "testing/HeadlessWindow.h"

namespace
{
const juce::KeyPress tab (juce::KeyPress::tabKey);
const juce::KeyPress shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
const juce::KeyPress space (juce::KeyPress::spaceKey);
const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress arrowUp (juce::KeyPress::upKey);
const juce::KeyPress arrowDown (juce::KeyPress::downKey);
const juce::KeyPress arrowLeft (juce::KeyPress::leftKey);
const juce::KeyPress arrowRight (juce::KeyPress::rightKey);
const juce::KeyPress pageUp (juce::KeyPress::pageUpKey);
const juce::KeyPress pageDown (juce::KeyPress::pageDownKey);
const juce::KeyPress homeKey (juce::KeyPress::homeKey);
const juce::KeyPress endKey (juce::KeyPress::endKey);
const juce::KeyPress altDown (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0);

const juce::Colour mark (PanelKeyboard::markColour);

/** The pop-up menu inside the window instead of a window of its own, which needs a display;
    and a screen for the menu to place itself on.
*/
class PopupInsideTheWindow : public PanelLookAndFeel
{
public:
    juce::Component* window = nullptr;

    PopupInsideTheWindow()
    {
        juce::Displays::Display screen;
        screen.totalArea = screen.userArea = { 0, 0, 1280, 800 };
        screen.isMain = true;
        screen.scale = 1.0;
        screen.dpi = 96.0;
        displays().displays.add (screen);
    }

    ~PopupInsideTheWindow() override { displays().displays.clear(); }

    static juce::Displays& displays() { return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()); }

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override
    {
        return PanelLookAndFeel::getOptionsForComboBoxPopupMenu (box, label).withParentComponent (window);
    }
};

class KeyboardTest : public WatchedPanelTest
{
protected:
    std::unique_ptr<HeadlessWindow> window;
    PopupInsideTheWindow popupLook;

    /** The panel in a window just opened and given the focus; stereoMode "1" or "0", levels 7 / 3 / 5. */
    void openWindow (const char* stereoMode, juce::StringArray portNames = { "TAMRIN" })
    {
        storeSettings ({ { "StereoMode", stereoMode }, { "VolumeMix", "7" }, { "VolumeCh1", "3" }, { "VolumeCh2", "5" } });
        ports.names = portNames;
        openPanel();
        watchWidgets();
        window = std::make_unique<HeadlessWindow> (*panel);
        popupLook.window = window.get();
        cbDeviceSelect().setLookAndFeel (&popupLook);
        window->activate();
        deliverPendingMessages();
        ports.takeEvents();
    }

    void TearDown() override
    {
        if (panel != nullptr)
            cbDeviceSelect().setLookAndFeel (nullptr);

        closePanel();
        window = nullptr;
    }

    /** A key press, and what the message loop then delivers (a button's click). */
    void press (const juce::KeyPress& key)
    {
        window->press (key);
        deliverPendingMessages();
    }

    /** The component name of what has the focus: a widget, the panel, or what holds it. */
    std::string focused()
    {
        auto* c = juce::Component::getCurrentlyFocusedComponent();

        if (c == nullptr)
            return "nothing";

        if (c == panel.get())
            return "the panel";

        while (c != nullptr && c->getParentComponent() != panel.get())
            c = c->getParentComponent();

        return c != nullptr ? c->getName().toStdString() : "outside the panel";
    }

    juce::Image snapshot() { return panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f); }
};

struct TabOrderCase
{
    const char* what;
    const char* stereoMode;
    juce::StringArray portNames;
    juce::KeyPress key;
    std::vector<std::string> visited;
};
} // namespace

// From a window just opened, each press moves on by one; past the last stop it goes round.
TEST_F (KeyboardTest, TabAndShiftTabVisitTheControlsInVisualOrder)
{
    // clang-format off
    const std::vector<TabOrderCase> cases {
        { "Split, Tab",             "0", { "TAMRIN" }, tab,      { "Device Select", "Refresh", "btnSplit", "Slider1", "Slider2", "Device Select" } },
        { "Split, Shift+Tab",       "0", { "TAMRIN" }, shiftTab, { "Slider2", "Slider1", "btnSplit", "Refresh", "Device Select", "Slider2" } },
        { "Stereo Mix, Tab",        "1", { "TAMRIN" }, tab,      { "Device Select", "Refresh", "btnStereo", "Slider1", "Device Select" } },
        { "Stereo Mix, Shift+Tab",  "1", { "TAMRIN" }, shiftTab, { "Slider1", "btnStereo", "Refresh", "Device Select", "Slider1" } },
        { "no amplifier, Tab",      "0", { "Synth" },  tab,      { "Device Select", "Refresh", "Device Select" } },
        { "no amplifier, Shift+Tab", "0", { "Synth" }, shiftTab, { "Refresh", "Device Select", "Refresh" } },
    };
    // clang-format on

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openWindow (c.stereoMode, c.portNames);
        ASSERT_EQ (focused(), "the panel");

        std::vector<std::string> visited;

        for (size_t i = 0; i < c.visited.size(); ++i)
        {
            press (c.key);
            visited.push_back (focused());
        }

        EXPECT_EQ (visited, c.visited);
        EXPECT_EQ (ports.takeEvents(), Events {}) << "Tab sends nothing";
        TearDown();
    }
}

// The mode may change under the focus (on the session bus, from tamrinctl): the pair stays one stop.
TEST_F (KeyboardTest, ThePairStaysOneStopWhenTheModeChangesUnderTheFocus)
{
    const struct
    {
        const char* stereoMode;
        const char* focusedButton;
        juce::KeyPress key;
        const char* then;
    } cases[] = {
        { "1", "btnStereo", tab, "Slider1" },
        { "1", "btnStereo", shiftTab, "Refresh" },
        { "0", "btnSplit", tab, "Slider1" },
        { "0", "btnSplit", shiftTab, "Refresh" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.focusedButton) + ", " + c.key.getTextDescription().toStdString());
        openWindow (c.stereoMode);
        press (tab);
        press (tab);
        press (tab);
        ASSERT_EQ (focused(), c.focusedButton);

        link->setMode (! probe().stereoMode());
        deliverPendingMessages();
        ASSERT_EQ (focused(), c.focusedButton) << "now the button that is off";

        press (c.key);
        EXPECT_EQ (focused(), c.then);
        TearDown();
    }
}

// The window's focus goes to the panel itself: nothing is marked, and the panel looks as it did before any key.
TEST_F (KeyboardTest, AWindowJustOpenedLooksAsWithoutAKeyboard)
{
    openWindow ("0");
    ASSERT_EQ (focused(), "the panel");
    auto focusedLook = snapshot();

    panel->giveAwayKeyboardFocus();
    deliverPendingMessages();
    auto unfocusedLook = snapshot();

    int differing = 0;

    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x)
            differing += focusedLook.getPixelAt (x, y) != unfocusedLook.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

namespace
{
struct ModeKeyCase
{
    const char* what;
    juce::KeyPress key;
};

const Events stereoMixSet { "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 07" };
} // namespace

// The pair is one stop; every arrow key and Space click the other button, as the mouse would, and the focus follows.
TEST_F (KeyboardTest, ArrowsAndSpaceOnTheModePairSwitchTheMode)
{
    const std::vector<ModeKeyCase> cases { { "Up", arrowUp }, { "Down", arrowDown }, { "Left", arrowLeft }, { "Right", arrowRight }, { "Space", space } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openWindow ("1");
        press (tab);
        press (tab);
        press (tab);
        ASSERT_EQ (focused(), "btnStereo");
        heard.take();

        press (c.key);

        EXPECT_EQ (focused(), "btnSplit");
        EXPECT_TRUE (btnSplit().getToggleState());
        EXPECT_FALSE (probe().stereoMode());
        auto toSplit = ports.takeEvents();
        auto toSplitHeard = heard.take();

        press (c.key);

        EXPECT_EQ (focused(), "btnStereo");
        EXPECT_TRUE (probe().stereoMode());
        auto toStereoMix = ports.takeEvents();
        heard.take();

        // What a click on each sends and delivers, from the same state (RoutingModeTest holds what that is).
        click (btnSplit());
        EXPECT_EQ (ports.takeEvents(), toSplit);
        EXPECT_EQ (heard.take(), toSplitHeard);
        click (btnStereo());
        EXPECT_EQ (ports.takeEvents(), toStereoMix);
        TearDown();
    }
}

// Return clicks the focused button, as the framework's buttons do: the mode that is on, sent again.
TEST_F (KeyboardTest, ReturnOnTheModePairSendsTheModeItShows)
{
    openWindow ("1");
    press (tab);
    press (tab);
    press (tab);
    ASSERT_EQ (focused(), "btnStereo");

    press (returnKey);

    EXPECT_TRUE (probe().stereoMode());
    EXPECT_EQ (ports.takeEvents(), stereoMixSet);
}

namespace
{
struct SliderKeyCase
{
    const char* what;
    int from;
    juce::KeyPress key;
    int to;
};
} // namespace

// A focused slider: 1 dB with the arrows, 2 dB a page, the ends with Home and End; the bytes are a drag's to the same value.
TEST_F (KeyboardTest, KeysMoveAFocusedSliderAsADragWould)
{
    // clang-format off
    const std::vector<SliderKeyCase> cases {
        { "Up",             3,  arrowUp,    4 },
        { "Right",          3,  arrowRight, 4 },
        { "Down",           3,  arrowDown,  2 },
        { "Left",           3,  arrowLeft,  2 },
        { "Page Up",        3,  pageUp,     5 },
        { "Page Down",      3,  pageDown,   1 },
        { "Home",           3,  homeKey,    0 },
        { "End",            3,  endKey,     10 },
        { "Up at 10",       10, arrowUp,    10 },
        { "Page Up at 9",   9,  pageUp,     10 },
        { "End at 10",      10, endKey,     10 },
        { "Down at 0",      0,  arrowDown,  0 },
        { "Page Down at 1", 1,  pageDown,   0 },
        { "Home at 0",      0,  homeKey,    0 },
    };
    // clang-format on

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // What a drag to the value sends, from the same start.
        openWindow ("0");
        slider1().setValue (c.from, juce::sendNotificationSync);
        ports.takeEvents();
        slider1().setValue (c.to, juce::sendNotificationSync);
        auto dragged = ports.takeEvents();
        TearDown();

        openWindow ("0");
        slider1().setValue (c.from, juce::sendNotificationSync);
        ports.takeEvents();
        press (tab);
        press (tab);
        press (tab);
        press (tab);
        ASSERT_EQ (focused(), "Slider1");

        press (c.key);

        EXPECT_EQ (slider1().getValue(), c.to);
        EXPECT_EQ (probe().volumeChannel1(), c.to);
        EXPECT_EQ (ports.takeEvents(), dragged);
        TearDown();
    }

    // One case in bytes, for the reader: channel 2 from 5 to 6.
    openWindow ("0");
    press (tab);
    press (tab);
    press (tab);
    press (tab);
    press (tab);
    ASSERT_EQ (focused(), "Slider2");
    press (arrowUp);
    // The Split set ended with channel 2's number: the value alone.
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 06 06" }));
    EXPECT_EQ (probe().volumeChannel2(), 6);
}

namespace
{
struct OpenListCase
{
    const char* what;
    juce::KeyPress key;
};
} // namespace

// The list opens from the keyboard and changes nothing by itself. (The choice in the pop-up is the
// framework's own; here the pop-up closes at once, as the process is no desktop's foreground one.)
TEST_F (KeyboardTest, TheDeviceListOpensFromTheKeyboard)
{
    const std::vector<OpenListCase> cases { { "Space", space }, { "Return", returnKey }, { "Down", arrowDown }, { "Up", arrowUp }, { "Alt+Down", altDown } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openWindow ("1", { "Synth", "TAMRIN" });
        press (tab);
        ASSERT_EQ (focused(), "Device Select");

        window->press (c.key);

        EXPECT_TRUE (cbDeviceSelect().isPopupActive());
        cbDeviceSelect().hidePopup();
        deliverPendingMessages();

        EXPECT_EQ (cbDeviceSelect().getSelectedId(), 2);
        EXPECT_EQ (ports.takeEvents(), Events {}) << "opening the list chooses nothing";
        TearDown();
    }
}

// Space clicks Refresh as Return does.
TEST_F (KeyboardTest, SpaceAndReturnPressRefresh)
{
    for (auto key : { space, returnKey })
    {
        openWindow ("1");
        press (tab);
        press (tab);
        ASSERT_EQ (focused(), "Refresh");

        press (key);
        deliverPendingMessages();

        // Refresh closes the port and connects the amplifier's again.
        EXPECT_EQ (ports.takeEvents(), concat ({ "close TAMRIN", "open TAMRIN" }, stereoMixSet));
        TearDown();
    }
}

//==============================================================================
namespace
{
// The mark's top edge, two pixels above the gap over a stop, in the middle of its width.
juce::Point<int> topOfMark (juce::Rectangle<int> stop) { return { stop.getCentreX(), stop.getY() - 3 }; }
} // namespace

// Once a key moved the focus, a ring in the panel's green shows around the stop; a click takes it away.
TEST_F (KeyboardTest, TheFocusMarkShowsAfterAKeyAndGoesWithTheMouse)
{
    openWindow ("1");
    const juce::Rectangle<int> refresh (448, 144, 71, 24), modePair (72, 200, 120, 48), slider (232, 200, 288, 24);

    auto colourAbove = [this] (juce::Rectangle<int> stop)
    {
        auto image = snapshot();
        auto p = topOfMark (stop);
        return hex (image.getPixelAt (p.x, p.y)) + "/" + hex (image.getPixelAt (p.x, p.y + 1));
    };

    const auto marked = hex (mark) + "/" + hex (mark);
    const auto unmarked = hex (background) + "/" + hex (background);

    EXPECT_EQ (colourAbove (refresh), unmarked);

    press (tab);
    press (tab);
    EXPECT_EQ (colourAbove (refresh), marked) << "Refresh";

    press (tab);
    EXPECT_EQ (colourAbove (refresh), unmarked) << "the mark moves on";
    EXPECT_EQ (colourAbove (modePair), marked) << "the mode pair, as one";

    press (tab);
    EXPECT_EQ (colourAbove (slider), marked) << "Slider1";

    // A click on the panel's background: the focus stays where it is, the mark goes.
    window->click ({ 300, 290 });
    deliverPendingMessages();
    EXPECT_EQ (focused(), "Slider1");
    EXPECT_EQ (colourAbove (slider), unmarked);

    // The mouse alone shows none: a click on a button gives it the focus, and no ring.
    window->click (refresh.getCentre());
    deliverPendingMessages();
    EXPECT_EQ (focused(), "Refresh");
    EXPECT_EQ (colourAbove (refresh), unmarked);

    // A key brings it back where the focus is.
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (colourAbove (refresh), marked);
}
