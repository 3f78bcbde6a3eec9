#include "PanelKeyboard.h"

#include <algorithm>

namespace
{
// Two steps: the range has eleven of them, and a page of ten would do what Home and End do.
constexpr double pageSteps = 2.0;

// The mark lies around a control, in the background between the controls.
constexpr int markGap = 1;
constexpr float markThickness = 2.0f;
constexpr int markOutset = markGap + 2;

bool isArrow (const juce::KeyPress& key)
{
    return key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey);
}

bool isPlain (const juce::KeyPress& key) { return ! key.getModifiers().isAnyModifierKeyDown(); }
} // namespace

//==============================================================================
/** The framework's traverser, past what is no stop of ours. */
class PanelKeyboard::Traverser : public juce::KeyboardFocusTraverser
{
public:
    explicit Traverser (const PanelKeyboard& k)
        : keyboard (k)
    {
    }

    juce::Component* getDefaultComponent (juce::Component* parent) override { return end (parent, true); }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, true); }

    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, false); }

    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
    {
        auto all = KeyboardFocusTraverser::getAllComponents (parent);
        all.erase (std::remove_if (all.begin(), all.end(), [this] (juce::Component* c)
                                   { return ! keyboard.isStop (c); }),
                   all.end());
        return all;
    }

private:
    juce::Component* end (juce::Component* parent, bool first)
    {
        auto stops = getAllComponents (parent);

        if (stops.empty())
            return nullptr;

        return first ? stops.front() : stops.back();
    }

    // Past either end it returns nullptr, and the framework goes round to the other end.
    juce::Component* step (juce::Component* current, bool forwards)
    {
        // The panel, which holds the focus of a window just opened, is outside its own order.
        if (current == &keyboard.panel)
            return end (current, forwards);

        // The pair is one stop wherever its focus is (the mode may have changed elsewhere, under the focus).
        if (current == &keyboard.getModeButtonOff())
            current = &keyboard.getModeButtonOn();

        do
            current = forwards ? KeyboardFocusTraverser::getNextComponent (current)
                               : KeyboardFocusTraverser::getPreviousComponent (current);
        while (current != nullptr && ! keyboard.isStop (current));

        return current;
    }

    const PanelKeyboard& keyboard;
};

//==============================================================================
PanelKeyboard::PanelKeyboard (juce::Component& p, Controls c)
    : panel (p)
    , controls (c)
{
    // The panel holds the focus until a key moves it to a control, and keeps Tab within itself.
    panel.setWantsKeyboardFocus (true);
    // A click on the background leaves the focus where it is, as on the desktop's own windows.
    panel.setMouseClickGrabsKeyboardFocus (false);
    panel.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // The framework leaves a slider out of the Tab order.
    controls.level1.setWantsKeyboardFocus (true);
    controls.level2.setWantsKeyboardFocus (true);

    for (auto* control : getControls())
        control->addKeyListener (this);

    panel.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

PanelKeyboard::~PanelKeyboard()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    panel.removeMouseListener (this);

    for (auto* control : getControls())
        control->removeKeyListener (this);
}

std::unique_ptr<juce::ComponentTraverser> PanelKeyboard::createTraverser()
{
    return std::make_unique<Traverser> (*this);
}

//==============================================================================
juce::Array<juce::Component*> PanelKeyboard::getControls() const
{
    return { &controls.deviceList, &controls.refresh, &controls.stereoMix, &controls.split, &controls.level1, &controls.level2 };
}

juce::Button& PanelKeyboard::getModeButtonOn() const
{
    return controls.split.getToggleState() ? controls.split : controls.stereoMix;
}

juce::Button& PanelKeyboard::getModeButtonOff() const
{
    return controls.split.getToggleState() ? controls.stereoMix : controls.split;
}

bool PanelKeyboard::isStop (juce::Component* c) const
{
    return c != &getModeButtonOff() && getControls().contains (c);
}

juce::Component* PanelKeyboard::controlOf (juce::Component* c) const
{
    while (c != nullptr && ! getControls().contains (c))
        c = c->getParentComponent();

    return c != nullptr && c->isVisible() ? c : nullptr;
}

juce::Rectangle<int> PanelKeyboard::areaOf (juce::Component* control) const
{
    if (control == &controls.stereoMix || control == &controls.split)
        return controls.stereoMix.getBounds().getUnion (controls.split.getBounds());

    return control->getBounds();
}

//==============================================================================
bool PanelKeyboard::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    showMark (true);

    // Stepping through the ports would open each one and send it the routing: the list opens instead.
    if (originatingComponent == &controls.deviceList && ((isPlain (key) && (isArrow (key) || key.isKeyCode (juce::KeyPress::spaceKey))) || key == juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0)))
    {
        controls.deviceList.showPopup();
        return true;
    }

    return false;
}

bool PanelKeyboard::keyPressed (const juce::KeyPress& key)
{
    showMark (true);

    if (! isPlain (key))
        return false;

    auto* control = controlOf (juce::Component::getCurrentlyFocusedComponent());

    // The framework's buttons answer Return; Space clicks them too, as on the desktop's own.
    if (control == &controls.refresh && key.isKeyCode (juce::KeyPress::spaceKey))
    {
        controls.refresh.triggerClick();
        return true;
    }

    if (control == &controls.stereoMix || control == &controls.split)
    {
        if (! isArrow (key) && ! key.isKeyCode (juce::KeyPress::spaceKey))
            return false;

        // Two buttons: every arrow goes to the other one, and clicks it as the mouse would.
        auto& other = getModeButtonOff();
        other.grabKeyboardFocus();
        other.triggerClick();
        return true;
    }

    if (auto* slider = dynamic_cast<juce::Slider*> (control))
    {
        auto value = slider->getValue();
        auto step = slider->getInterval();

        if (key.isKeyCode (juce::KeyPress::homeKey))
            value = slider->getMinimum();
        else if (key.isKeyCode (juce::KeyPress::endKey))
            value = slider->getMaximum();
        else if (key.isKeyCode (juce::KeyPress::pageUpKey))
            value += pageSteps * step;
        else if (key.isKeyCode (juce::KeyPress::pageDownKey))
            value -= pageSteps * step;
        else
            return false;

        // As a drag to that value: clamped to the range, and nothing sent when it stays.
        slider->setValue (value, juce::sendNotificationSync);
        return true;
    }

    return false;
}

//==============================================================================
void PanelKeyboard::globalFocusChanged (juce::Component*)
{
    showMark (markShown);
}

void PanelKeyboard::mouseDown (const juce::MouseEvent&)
{
    showMark (false);
}

void PanelKeyboard::showMark (bool shouldShow)
{
    markShown = shouldShow;

    auto* control = markShown ? controlOf (juce::Component::getCurrentlyFocusedComponent()) : nullptr;
    auto area = control != nullptr ? areaOf (control).expanded (markOutset) : juce::Rectangle<int>();

    if (area == markedArea)
        return;

    panel.repaint (markedArea);
    panel.repaint (area);
    markedArea = area;
}

juce::Rectangle<int> PanelKeyboard::getFocusMarkArea() const
{
    return markedArea;
}

void PanelKeyboard::paintFocusMark (juce::Graphics& g)
{
    if (markedArea.isEmpty())
        return;

    g.setColour (juce::Colour (markColour));
    g.drawRoundedRectangle (markedArea.toFloat().reduced (markThickness / 2.0f), 4.0f, markThickness);
}
