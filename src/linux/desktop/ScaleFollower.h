#pragma once

#include "linux/desktop/DesktopSettingsWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Draws every window at the scale the desktop asks for, and follows it
    while they are open.

    The framework's X11 layer reads only the desktop's whole factor, and only
    when it starts, and, when it learns of a new one later, multiplies the
    windows' positions along with their sizes. So the scale is computed here
    from everything the desktop publishes (getDesktopScale), and what the
    framework does not draw by itself is made up by its global scale factor,
    which every window, menu and tooltip shares. When the scale changes, each
    window keeps its size in the panel's units, and so grows or shrinks on the
    screen, keeping its centre where it was and staying whole on its screen;
    this follows at once, without waiting for the user's next input.

    Create it before the first window, once the display is open. On X11 only;
    elsewhere the system scales windows itself.
*/
class ScaleFollower : private DesktopSettingsWatch::Listener
    , private juce::AsyncUpdater
{
public:
    ScaleFollower();
    ~ScaleFollower() override;

    /** The scale the desktop asks for now, as last read. */
    double getScale() const noexcept { return scale; }

private:
    void desktopSettingsChanged() override;
    void handleAsyncUpdate() override;

    /** Makes the framework draw at the desktop's scale. */
    void drawAt (double desktopScale);

    /** Puts a window back at its size in the panel's units, at the new scale. */
    void place (juce::Component& window, juce::Rectangle<int> bounds, juce::Rectangle<int> wasOnScreen);

    struct Placed
    {
        juce::Component::SafePointer<juce::Component> window;
        juce::Rectangle<int> bounds;      // in the panel's units
        juce::Rectangle<int> onTheScreen; // in the screen's pixels
    };

    // The windows as the old scale placed them, seen as the change arrived.
    std::vector<Placed> placedBefore;

    // The bounds each window was given here, and what the framework made of them, in the panel's units.
    struct Sized
    {
        juce::Component::SafePointer<juce::Component> window;
        juce::Rectangle<int> asked, given;
    };

    std::vector<Sized> sizedHere;
    double drawnBefore = 1.0;
    bool changeSeen = false;

    double scale = 1.0;
    DesktopSettingsWatch watch { *this };

    JUCE_DECLARE_NON_COPYABLE (ScaleFollower)
};
