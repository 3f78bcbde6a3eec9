// The framework's GUI module, compiled with the layer's entry points in it:
// native accessibility ones of ours where on Linux it has empty ones (what its
// components report goes to FrameworkAccessibility's listener, the
// screen-reader bridge), and the desktop's scale and programs kept to ours.
//
// It takes the place of the module's own juce_gui_basics.cpp in the build,
// which must be the first thing its translation unit includes.

#define JUCE_NATIVE_ACCESSIBILITY_INCLUDED 1

// Declarations the module's sources then find in place of their own.
#include "desktop/FrameworkDisplayScale.h"

#include <juce_gui_basics/juce_gui_basics.cpp>

#include "accessibility/FrameworkAccessibility.h"
#include "desktop/FrameworkProcesses.h"

namespace
{
FrameworkAccessibility::Listener* listener = nullptr;

FrameworkAccessibility::Event toEvent (juce::AccessibilityEvent event)
{
    using E = FrameworkAccessibility::Event;

    switch (event)
    {
        case juce::AccessibilityEvent::valueChanged:
            return E::valueChanged;
        case juce::AccessibilityEvent::titleChanged:
            return E::titleChanged;
        case juce::AccessibilityEvent::structureChanged:
            return E::structureChanged;
        case juce::AccessibilityEvent::textSelectionChanged:
            return E::textSelectionChanged;
        case juce::AccessibilityEvent::textChanged:
            return E::textChanged;
        case juce::AccessibilityEvent::rowSelectionChanged:
            return E::rowSelectionChanged;
    }

    return E::structureChanged;
}

FrameworkAccessibility::Event toEvent (juce::InternalAccessibilityEvent event)
{
    using E = FrameworkAccessibility::Event;

    switch (event)
    {
        case juce::InternalAccessibilityEvent::elementCreated:
            return E::elementCreated;
        case juce::InternalAccessibilityEvent::elementDestroyed:
            return E::elementDestroyed;
        case juce::InternalAccessibilityEvent::elementMovedOrResized:
            return E::elementMovedOrResized;
        case juce::InternalAccessibilityEvent::focusChanged:
            return E::focusChanged;
        case juce::InternalAccessibilityEvent::windowOpened:
            return E::windowOpened;
        case juce::InternalAccessibilityEvent::windowClosed:
            return E::windowClosed;
    }

    return E::structureChanged;
}
} // namespace

void FrameworkAccessibility::setListener (Listener* l)
{
    listener = l;
}

namespace juce
{
// Nothing per handler: the bridge finds handlers through their components.
class AccessibilityHandler::AccessibilityNativeImpl
{
public:
    explicit AccessibilityNativeImpl (AccessibilityHandler&) {}
};

void AccessibilityHandler::notifyAccessibilityEvent (AccessibilityEvent event) const
{
    if (listener != nullptr)
        listener->accessibilityEvent (*this, toEvent (event));
}

void notifyAccessibilityEventInternal (const AccessibilityHandler& handler, InternalAccessibilityEvent event)
{
    if (listener != nullptr)
        listener->accessibilityEvent (handler, toEvent (event));
}

void AccessibilityHandler::postAnnouncement (const String& text, AnnouncementPriority priority)
{
    if (listener != nullptr)
        listener->announcementPosted (text, priority);
}

AccessibilityNativeHandle* AccessibilityHandler::getNativeImplementation() const
{
    return nullptr;
}
} // namespace juce

// Framework timers that our code stops while nothing happens.
#include "desktop/FrameworkTimersHooks.inc"
