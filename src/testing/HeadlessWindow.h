#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A window's peer that shows nothing: enough for the framework to give the
    focus and to deliver key presses and mouse clicks, without a display.
*/
class HeadlessPeer final : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& c, int windowStyle, void* nativeHandle)
        : ComponentPeer (c, windowStyle)
        , handle (nativeHandle)
    {
    }

    using ComponentPeer::globalToLocal;
    using ComponentPeer::localToGlobal;

    void* getNativeHandle() const override { return handle; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return component.getLocalBounds().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (ComponentPeer*) override {}
    // The window the user works in: it has the system's focus.
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
    void* handle;
};

/** A top-level window around one component, on a HeadlessPeer: key presses
    and clicks go in where the system's would, into the framework's own
    handling (key listeners, keyPressed up the parents, Tab, the focus).
*/
class HeadlessWindow final : public juce::Component
{
public:
    /** The framework gives components accessibility handlers only on a window
        that has a handle of the system's.
    */
    enum class Accessibility
    {
        off,
        on
    };

    explicit HeadlessWindow (juce::Component& content, Accessibility accessibility = Accessibility::off)
        : accessible (accessibility == Accessibility::on)
    {
        // As the application's window: it hands the focus it is given to its content.
        setWantsKeyboardFocus (false);
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }

    ~HeadlessWindow() override
    {
        removeFromDesktop();
    }

    // As the framework's own top-level windows present themselves.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::window);
    }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new HeadlessPeer (*this, styleFlags, accessible ? this : nullptr); }

    /** The window manager activates the window, as when it has just opened. */
    void activate() { getPeer()->handleFocusGain(); }

    /** One key press, as the system reports it; true when something used it. */
    bool press (const juce::KeyPress& key) { return getPeer()->handleKeyPress (key); }

    /** A left click at a point of the window: the button goes down and up again. */
    void click (juce::Point<int> where)
    {
        auto* peer = getPeer();
        auto time = juce::Time::currentTimeMillis();
        auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        auto type = juce::MouseInputSource::InputSourceType::mouse;
        auto at = where.toFloat();

        peer->handleMouseEvent (type, at, {}, juce::MouseInputSource::defaultPressure, 0.0f, time);
        peer->handleMouseEvent (type, at, down, juce::MouseInputSource::defaultPressure, 0.0f, time + 1);
        peer->handleMouseEvent (type, at, {}, juce::MouseInputSource::defaultPressure, 0.0f, time + 2);
    }

private:
    bool accessible;
};
