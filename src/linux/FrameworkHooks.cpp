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

// The framework's X11 code hands every event first to the module that embeds
// other programs' windows, which is not built here: that entry point of ours
// holds the key events for a screen reader (FrameworkKeys).
#undef JUCE_MODULE_AVAILABLE_juce_gui_extra
#define JUCE_MODULE_AVAILABLE_juce_gui_extra 1

#include <juce_gui_basics/juce_gui_basics.cpp>

#include "accessibility/FrameworkAccessibility.h"
#include "accessibility/FrameworkKeys.h"
#include "desktop/FrameworkProcesses.h"

#include <deque>
#include <map>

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

//==============================================================================
namespace
{
FrameworkKeys::Listener* keyListener = nullptr;
std::deque<XEvent> heldKeys;

FrameworkKeys::Key describe (XKeyEvent& event)
{
    FrameworkKeys::Key key;
    char text[64] = {};
    KeySym keysym = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto length = juce::X11Symbols::getInstance()->xLookupString (&event, text, (int) sizeof (text) - 1, &keysym, nullptr);
        key.text.assign (text, (size_t) juce::jlimit (0, (int) sizeof (text) - 1, length));
    }

    key.isPress = event.type == juce::KeyPressEventType;
    key.keysym = (uint32_t) keysym;
    key.keycode = event.keycode;
    key.state = event.state;
    key.time = (uint32_t) event.time;
    return key;
}

// As the framework would have, had it had the event when it came; a window gone since gets nothing.
void handOn (XEvent event)
{
    if (auto* peer = dynamic_cast<juce::LinuxComponentPeer*> (juce::getPeerFor (event.xany.window)))
        juce::XWindowSystem::getInstance()->handleWindowMessage (peer, event);
}

// Outside whatever decided it (a bus's callback): handling a key may close the window, or the bridge.
void handOnLater (XEvent event)
{
    juce::MessageManager::callAsync ([event]
                                     { handOn (event); });
}
} // namespace

void FrameworkKeys::setListener (Listener* l)
{
    keyListener = l;

    if (l != nullptr)
        return;

    for (auto& event : heldKeys)
        handOnLater (event);

    heldKeys.clear();
}

void FrameworkKeys::finishOldest (bool handle)
{
    if (heldKeys.empty())
        return;

    auto event = heldKeys.front();
    heldKeys.pop_front();

    if (handle)
        handOnLater (event);
}

//==============================================================================
// Whether a window is minimised is its WM_STATE, which the framework reads
// from the X server each time it is asked: a round trip for every object a
// screen reader asks about, each repaint too. Here it is read once, and again
// only after the X server has said that it changed.
namespace
{
struct KnownProperty
{
    int result = 0;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    std::vector<unsigned char> data;
};

std::map<::Window, KnownProperty> knownWindowStates;
juce::X11Symbols::XGetWindowProperty askTheServer = nullptr;

size_t bytesOf (int format, unsigned long items)
{
    // Xlib hands 32-bit items out as longs.
    return (size_t) items * (format == 32 ? sizeof (long) : format == 16 ? sizeof (short)
                                                                         : 1);
}

int getWindowProperty (Display* display, ::Window window, Atom property, long offset, long length, Bool shouldDelete, Atom requested, Atom* type, int* format, unsigned long* items, unsigned long* left, unsigned char** data)
{
    auto isState = property == juce::XWindowSystem::getInstance()->getAtoms().state && ! shouldDelete && offset == 0 && requested == property;

    if (! isState || juce::getPeerFor (window) == nullptr)
        return askTheServer (display, window, property, offset, length, shouldDelete, requested, type, format, items, left, data);

    auto known = knownWindowStates.find (window);

    if (known == knownWindowStates.end())
    {
        KnownProperty read;
        unsigned char* bytes = nullptr;
        read.result = askTheServer (display, window, property, offset, length, shouldDelete, requested, &read.type, &read.format, &read.items, &read.left, &bytes);

        if (bytes != nullptr)
        {
            read.data.assign (bytes, bytes + bytesOf (read.format, read.items));
            juce::X11Symbols::getInstance()->xFree (bytes);
        }

        known = knownWindowStates.emplace (window, std::move (read)).first;
    }

    auto& k = known->second;
    *type = k.type, *format = k.format, *items = k.items, *left = k.left;

    // The caller lets go of it with XFree, which is free(). A read that failed
    // (no window manager has made the atom) fails again the same way.
    *data = nullptr;

    if (k.result == Success && k.type != None)
    {
        *data = static_cast<unsigned char*> (calloc (k.data.size() + 1, 1));
        std::copy (k.data.begin(), k.data.end(), *data);
    }

    return k.result;
}

void followWindowStates (const XEvent& event)
{
    if (askTheServer == nullptr)
    {
        auto* symbols = juce::X11Symbols::getInstance();
        askTheServer = symbols->xGetWindowProperty;
        symbols->xGetWindowProperty = getWindowProperty;
    }

    if ((event.type == PropertyNotify && event.xproperty.atom == juce::XWindowSystem::getInstance()->getAtoms().state) || event.type == DestroyNotify)
        knownWindowStates.erase (event.xany.window);
}
} // namespace

namespace juce
{
bool juce_handleXEmbedEvent (ComponentPeer* peer, void* e)
{
    // Called with no event when a window goes; its held keys find no window when their turn comes.
    if (e == nullptr)
    {
        if (peer != nullptr)
            knownWindowStates.erase ((::Window) peer->getNativeHandle());

        return false;
    }

    auto& event = *static_cast<XEvent*> (e);
    followWindowStates (event);

    if (keyListener == nullptr)
        return false;

    if ((event.type != KeyPressEventType && event.type != KeyRelease) || getPeerFor (event.xany.window) == nullptr)
        return false;

    heldKeys.push_back (event);
    keyListener->keyHeld (describe (event.xkey));
    return true;
}

unsigned long juce_getCurrentFocusWindow (ComponentPeer*)
{
    // No embedded window has the focus: the framework's own window keeps it.
    return 0;
}
} // namespace juce
