#include "PointerTooltips.h"

namespace
{
// The tooltip window's timer and its mouse callbacks are private bases; only a C-style cast reaches them.
juce::Timer& timerOf (juce::TooltipWindow& tip)
{
    return *(juce::Timer*) &tip;
}

juce::MouseListener& listenerOf (juce::TooltipWindow& tip)
{
    return tip;
}
} // namespace

PointerTooltips::PointerTooltips (juce::Component& w, int millisecondsBeforeTipAppears)
    : tooltipWindow (nullptr, millisecondsBeforeTipAppears)
    , delay (millisecondsBeforeTipAppears)
    , window (&w)
{
    juce::Desktop::getInstance().removeGlobalMouseListener (&tooltipWindow);
    timerOf (tooltipWindow).stopTimer();
    w.addMouseListener (this, true);
}

PointerTooltips::~PointerTooltips()
{
    stopTimer();

    if (window != nullptr)
        window->removeMouseListener (this);
}

void PointerTooltips::mouseDown (const juce::MouseEvent& e)
{
    listenerOf (tooltipWindow).mouseDown (e);
    look();
}

void PointerTooltips::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    listenerOf (tooltipWindow).mouseWheelMove (e, wheel);
    look();
}

// The tooltip window's own look: what is under the pointer, how far it moved, how long ago.
void PointerTooltips::look()
{
    lastEventTime = juce::Time::getApproximateMillisecondCounter();
    timerOf (tooltipWindow).timerCallback();

    if (! isTimerRunning())
        startTimer (stepMilliseconds);
}

void PointerTooltips::timerCallback()
{
    timerOf (tooltipWindow).timerCallback();

    // Past the delay and one step more, nothing is due until the pointer moves again.
    if (juce::Time::getApproximateMillisecondCounter() > lastEventTime + (juce::uint32) (delay + 2 * stepMilliseconds))
        stopTimer();
}
