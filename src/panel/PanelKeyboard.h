#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The panel from the keyboard: the order Tab visits its controls in, what
    the keys do on each, and the mark that shows where the focus is.

    Tab and Shift+Tab go the framework's way (its KeyboardFocusTraverser, in
    the panel's explicit focus order, past hidden controls and round at the
    ends) through the device list, Refresh, the mode pair, the first slider
    and the second one when it shows. What the framework lacks is added here:
    the mode pair is one stop, on the button that is on; a slider's text box
    and the information text are no stops (the mouse reaches them); and from
    the panel itself the first Tab goes to the device list.
    Space clicks Refresh, as Return does. On the mode pair an arrow key or
    Space clicks the button that is off; a
    slider moves by its step with the arrow keys (the framework's own), by two
    steps with Page Up and Page Down, to its ends with Home and End; Space,
    Return or an arrow key opens the device list's pop-up, where the
    framework's own keys pick an item.

    The mark is drawn only once a key has been pressed, and goes again at the
    next mouse click, so that a mouse user sees the panel as before.
*/
class PanelKeyboard : private juce::KeyListener
    , private juce::FocusChangeListener
    , private juce::MouseListener
{
public:
    struct Controls
    {
        juce::ComboBox& deviceList;
        juce::Button& refresh;
        juce::Button& stereoMix;
        juce::Button& split;
        juce::Slider& level1;
        juce::Slider& level2;
    };

    PanelKeyboard (juce::Component& panel, Controls controls);
    ~PanelKeyboard() override;

    /** The Tab order, for the panel's createKeyboardFocusTraverser(). */
    std::unique_ptr<juce::ComponentTraverser> createTraverser();

    /** A key that the focused control left to the panel; true when it was used. */
    bool keyPressed (const juce::KeyPress& key);

    /** The focus mark, when the keyboard is in use, drawn over the panel's children. */
    void paintFocusMark (juce::Graphics& g);

    /** Where the focus mark is drawn now, in the panel's coordinates; empty when none is. */
    juce::Rectangle<int> getFocusMarkArea() const;

    /** The panel's green, the colour of a mode that is on. */
    static constexpr juce::uint32 markColour = 0xff7cda8f;

private:
    class Traverser;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The controls, in the order the framework visits them. */
    juce::Array<juce::Component*> getControls() const;

    juce::Button& getModeButtonOn() const;
    juce::Button& getModeButtonOff() const;

    /** True for a control that Tab stops at: any but the mode button that is off. */
    bool isStop (juce::Component* c) const;

    /** The shown control that is or holds this component, or nullptr. */
    juce::Component* controlOf (juce::Component* c) const;

    /** The area a control's mark takes: the mode pair's is that of both buttons. */
    juce::Rectangle<int> areaOf (juce::Component* control) const;

    void showMark (bool shouldShow);

    juce::Component& panel;
    Controls controls;
    bool markShown = false;
    juce::Rectangle<int> markedArea;

    JUCE_DECLARE_NON_COPYABLE (PanelKeyboard)
};
