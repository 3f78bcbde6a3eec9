#include "PanelKeyboard.h"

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
class PanelKeyboard::Traverser : public juce::ComponentTraverser
{
public:
    explicit Traverser (const PanelKeyboard& k)
        : keyboard (k)
    {
    }

    juce::Component* getDefaultComponent (juce::Component*) override { return keyboard.getStops().getFirst(); }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }

    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }

    std::vector<juce::Component*> getAllComponents (juce::Component*) override
    {
        auto stops = keyboard.getStops();
        return { stops.begin(), stops.end() };
    }

private:
    // Past either end it returns nullptr, and the framework goes round to the other end.
    juce::Component* step (juce::Component* current, int direction) const
    {
        auto stops = keyboard.getStops();

        if (stops.isEmpty())
            return nullptr;

        // From the panel itself, or a component that is no stop, the first Tab goes to the first stop.
        auto index = stops.indexOf (keyboard.stopOf (current));

        if (index < 0)
            return direction > 0 ? stops.getFirst() : stops.getLast();

        return stops[index + direction];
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

    for (auto* control : { (juce::Component*) &controls.deviceList, (juce::Component*) &controls.refresh, (juce::Component*) &controls.stereoMix, (juce::Component*) &controls.split, (juce::Component*) &controls.level1, (juce::Component*) &controls.level2 })
        control->addKeyListener (this);

    panel.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

PanelKeyboard::~PanelKeyboard()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    panel.removeMouseListener (this);

    for (auto* control : { (juce::Component*) &controls.deviceList, (juce::Component*) &controls.refresh, (juce::Component*) &controls.stereoMix, (juce::Component*) &controls.split, (juce::Component*) &controls.level1, (juce::Component*) &controls.level2 })
        control->removeKeyListener (this);
}

std::unique_ptr<juce::ComponentTraverser> PanelKeyboard::createTraverser()
{
    return std::make_unique<Traverser> (*this);
}

//==============================================================================
juce::Array<juce::Component*> PanelKeyboard::getStops() const
{
    juce::Array<juce::Component*> stops;

    auto add = [&stops] (juce::Component& c)
    {
        if (c.isVisible() && c.isEnabled())
            stops.add (&c);
    };

    add (controls.deviceList);
    add (controls.refresh);
    add (controls.split.getToggleState() ? controls.split : controls.stereoMix);
    add (controls.level1);
    add (controls.level2);
    return stops;
}

juce::Component* PanelKeyboard::stopOf (juce::Component* c) const
{
    if (c == nullptr)
        return nullptr;

    for (auto* stop : getStops())
        if (stop == c || stop->isParentOf (c))
            return stop;

    // The button of the pair that is off belongs to the pair's stop.
    for (auto* button : { &controls.stereoMix, &controls.split })
        if (button == c && button->isVisible())
            return controls.split.getToggleState() ? &controls.split : &controls.stereoMix;

    return nullptr;
}

juce::Rectangle<int> PanelKeyboard::areaOf (juce::Component* stop) const
{
    if (stop == &controls.stereoMix || stop == &controls.split)
        return controls.stereoMix.getBounds().getUnion (controls.split.getBounds());

    return stop->getBounds();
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

    auto* stop = stopOf (juce::Component::getCurrentlyFocusedComponent());

    // The framework's buttons answer Return; Space clicks them too, as on the desktop's own.
    if (stop == &controls.refresh && key.isKeyCode (juce::KeyPress::spaceKey))
    {
        controls.refresh.triggerClick();
        return true;
    }

    if (stop == &controls.stereoMix || stop == &controls.split)
    {
        if (! isArrow (key) && ! key.isKeyCode (juce::KeyPress::spaceKey))
            return false;

        // Two buttons: every arrow goes to the other one, and clicks it as the mouse would.
        auto& other = controls.split.getToggleState() ? controls.stereoMix : controls.split;
        other.grabKeyboardFocus();
        other.triggerClick();
        return true;
    }

    if (auto* slider = dynamic_cast<juce::Slider*> (stop))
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

    auto* stop = markShown ? stopOf (juce::Component::getCurrentlyFocusedComponent()) : nullptr;
    auto area = stop != nullptr ? areaOf (stop).expanded (markOutset) : juce::Rectangle<int>();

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
