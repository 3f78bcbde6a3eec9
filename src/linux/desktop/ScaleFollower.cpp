#include "ScaleFollower.h"

#include "linux/desktop/ScaledPlacement.h"
#include "linux/desktop/ScreenPixels.h"
#include "linux/desktop/WorkArea.h"

namespace
{
double getDrawnScale()
{
    auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return primary != nullptr ? primary->scale : 1.0;
}
} // namespace

ScaleFollower::ScaleFollower()
{
    scale = getDesktopScale (watch.read());
    drawAt (scale);
}

ScaleFollower::~ScaleFollower()
{
    cancelPendingUpdate();
}

void ScaleFollower::drawAt (double desktopScale)
{
    // The framework's own displays stay at 1x (FrameworkDisplayScale.h): the global factor is the whole scale.
    auto& desktop = juce::Desktop::getInstance();

    if (! juce::approximatelyEqual ((float) desktopScale, desktop.getGlobalScaleFactor()))
        desktop.setGlobalScaleFactor ((float) desktopScale);
}

void ScaleFollower::desktopSettingsChanged()
{
    if (std::exchange (changeSeen, true))
        return;

    // Nothing here may ask the X server: only the framework's own record of its windows.
    auto& displays = juce::Desktop::getInstance().getDisplays();
    drawnBefore = getDrawnScale();

    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        auto& window = peer->getComponent();

        if (window.getParentComponent() != nullptr)
            continue;

        // Where the framework rounded the size asked for on its way to the screen and back, the size asked for is the window's.
        auto bounds = window.getBounds();

        for (auto& sized : sizedHere)
            if (sized.window == &window && sized.given == bounds)
                bounds = sized.asked;

        placedBefore.push_back ({ &window, bounds, displays.logicalToPhysical (peer->getBounds()) });
    }

    triggerAsyncUpdate();
}

void ScaleFollower::handleAsyncUpdate()
{
    auto placed = std::exchange (placedBefore, {});
    changeSeen = false;

    scale = getDesktopScale (watch.read());
    drawAt (scale);

    if (juce::approximatelyEqual (getDrawnScale(), drawnBefore))
        return;

    for (auto& window : placed)
        if (window.window != nullptr && window.window->isOnDesktop())
            place (*window.window, window.bounds, window.onTheScreen);
}

void ScaleFollower::centreOnScreen (juce::Component& window)
{
    auto& displays = juce::Desktop::getInstance().getDisplays();
    auto* display = displays.getDisplayForRect (window.getScreenBounds());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    if (display != nullptr)
        window.setBounds (placeWhole (window.getBounds(), *display, {}));
}

juce::Rectangle<int> ScaleFollower::placeWhole (juce::Rectangle<int> bounds, const juce::Displays::Display& display, std::optional<juce::Rectangle<int>> wasOnScreen)
{
    auto& desktop = juce::Desktop::getInstance();
    auto& displays = desktop.getDisplays();

    // The framework's coordinates: the window's in the panel's units, times the global factor
    // for its window, times the display's own factor of that for the screen's pixels.
    auto global = desktop.getGlobalScaleFactor();
    auto toWindow = [global] (int length)
    { return juce::roundToInt ((float) length * global); };
    auto toScreen = [&] (juce::Point<int> topLeft)
    { return displays.logicalToPhysical (juce::Point<int> (toWindow (topLeft.x), toWindow (topLeft.y)).toFloat(), &display).roundToInt(); };

    auto screenFactor = screenPixelsPerWindowPixel (&display);
    auto width = juce::roundToInt (toWindow (bounds.getWidth()) * screenFactor);
    auto height = juce::roundToInt (toWindow (bounds.getHeight()) * screenFactor);

    // The display's part of the work area; the whole display where the window manager publishes none.
    auto area = displays.logicalToPhysical (display.userArea.toFloat() * global, &display).toNearestInt();

    if (auto work = readWorkArea().getIntersection (area); ! work.isEmpty())
        area = work;

    // A new window goes in the middle of the area.
    auto target = placeAfterScaleChange (wasOnScreen.value_or (area), width, height, area);

    // Back from the screen's pixels to the panel's units, a unit further in where rounding would cross the edge.
    auto inWindow = displays.physicalToLogical (target.getTopLeft().toFloat(), &display) / global;
    juce::Point<int> topLeft (juce::roundToInt (inWindow.x), juce::roundToInt (inWindow.y));

    for (int step = 0; step < 2; ++step)
    {
        auto onScreen = toScreen (topLeft);
        topLeft += { onScreen.x < area.getX() ? 1 : (onScreen.x + width > area.getRight() ? -1 : 0),
                     onScreen.y < area.getY() ? 1 : (onScreen.y + height > area.getBottom() ? -1 : 0) };
    }

    return bounds.withPosition (topLeft);
}

void ScaleFollower::place (juce::Component& window, juce::Rectangle<int> bounds, juce::Rectangle<int> wasOnScreen)
{
    auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (wasOnScreen, true);

    if (display == nullptr)
        return;

    auto newBounds = placeWhole (bounds, *display, wasOnScreen);

    // The framework sends nothing for bounds it holds already, though the scale under them changed.
    if (window.getBounds() == newBounds)
        window.setBounds (newBounds.translated (0, 1));

    window.setBounds (newBounds);
    window.repaint();

    sizedHere.erase (std::remove_if (sizedHere.begin(), sizedHere.end(), [&window] (auto& sized)
                                     { return sized.window == nullptr || sized.window == &window; }),
                     sizedHere.end());
    sizedHere.push_back ({ &window, newBounds, window.getBounds() });
}
