#pragma once

#include "linux/desktop/DesktopSettingsWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** Draws every window at the scale the desktop asks for, and follows it
    while they are open.

    The scale has one owner, this: it is computed here from everything the
    desktop publishes (getDesktopScale), at start and at each change, and the
    framework draws every window, menu and tooltip at it through its global
    scale factor. The framework's own reading of the desktop's factor, which
    it would otherwise apply at start and at each change on top of ours, is
    kept out (FrameworkDisplayScale.h): its displays stay at 1x. When the
    scale changes, each window keeps its size in the panel's units, and so
    grows or shrinks on the screen, keeping its centre where it was and
    staying whole in the work area; this follows at once, without waiting
    for the user's next input.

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

    /** Puts a new window in the middle of the work area (_NET_WORKAREA, else
        its screen), or, along a side where it is larger than that, at the
        area's top or left, so that its title bar is never out of reach.
    */
    static void centreOnScreen (juce::Component& window);

private:
    void desktopSettingsChanged() override;
    void handleAsyncUpdate() override;

    /** Makes the framework draw at the desktop's scale. */
    void drawAt (double desktopScale);

    /** Puts a window back at its size in the panel's units, at the new scale. */
    void place (juce::Component& window, juce::Rectangle<int> bounds, juce::Rectangle<int> wasOnScreen);

    /** Where a window of these bounds (the panel's units) is whole on the display: its centre
        where it was on the screen, or in the middle of the work area.
    */
    static juce::Rectangle<int> placeWhole (juce::Rectangle<int> bounds, const juce::Displays::Display&, std::optional<juce::Rectangle<int>> wasOnScreen);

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
