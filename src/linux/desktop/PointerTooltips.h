#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's tooltip window, driven by the pointer's own events over a
    window instead of by polls.

    The framework's tooltip window asks the X server where the pointer is every
    123 ms, and listens to the mouse everywhere, which makes the desktop ask
    again every 100 ms, for as long as it exists. Here it keeps its delay, its
    place and its look, but looks only at a pointer event over the window and
    then, while a tip may be due, at the same 123 ms steps, until the delay has
    passed since the last event.
*/
class PointerTooltips : private juce::MouseListener
    , private juce::Timer
{
public:
    PointerTooltips (juce::Component& window, int millisecondsBeforeTipAppears);
    ~PointerTooltips() override;

    juce::TooltipWindow& getTooltipWindow() { return tooltipWindow; }

private:
    void mouseEnter (const juce::MouseEvent&) override { look(); }
    void mouseExit (const juce::MouseEvent&) override { look(); }
    void mouseMove (const juce::MouseEvent&) override { look(); }
    void mouseDrag (const juce::MouseEvent&) override { look(); }
    void mouseUp (const juce::MouseEvent&) override { look(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    void look();
    void timerCallback() override;

    static constexpr int stepMilliseconds = 123;

    juce::TooltipWindow tooltipWindow;
    const int delay;
    juce::Component::SafePointer<juce::Component> window;
    juce::uint32 lastEventTime = 0;

    JUCE_DECLARE_NON_COPYABLE (PointerTooltips)
};
