#include "X11EventDrain.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX

#include "linux/desktop/X11Headers.h"

#include <X11/Xlibint.h>

#include <vector> // for the framework's own header below

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);

// Xlib turns each event it reads off the wire with the converter of its
// type; the core types are the ones that carry input.
constexpr int firstCoreEvent = KeyRelease - 1; // KeyPress, which the framework's headers #undef
constexpr int lastCoreEvent = MappingNotify;
} // namespace

struct X11EventDrain::Hook : private juce::AsyncUpdater
{
    Hook (Display* d, juce::ListenerList<Listener>& l)
        : display (d)
        , listeners (l)
        , connection (juce::X11Symbols::getInstance()->xConnectionNumber (d))
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        active = this;

        for (int type = firstCoreEvent; type <= lastCoreEvent; ++type)
            xlibConverters[type] = XESetWireToEvent (display, type, convertAndDrain);
    }

    ~Hook() override
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;

            // Whatever took a converter's place after ours keeps it.
            for (int type = firstCoreEvent; type <= lastCoreEvent; ++type)
                if (auto current = XESetWireToEvent (display, type, xlibConverters[type]); current != convertAndDrain)
                    XESetWireToEvent (display, type, current);

            active = nullptr;
        }

        cancelPendingUpdate();
    }

    // Runs inside Xlib, on whichever thread made it read, with the display locked:
    // so it only asks the message loop for a turn.
    static Bool convertAndDrain (Display* d, XEvent* event, xEvent* wire)
    {
        auto converted = xlibConverters[wire->u.u.type & 0x7f](d, event, wire);

        if (converted && active != nullptr)
            active->triggerAsyncUpdate();

        return converted;
    }

    // The framework's callback reads every queued event and returns at once when there is none.
    void handleAsyncUpdate() override
    {
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
        listeners.call ([] (Listener& l)
                        { l.eventsArrived(); });
    }

    Display* const display;
    juce::ListenerList<Listener>& listeners;
    const int connection;

    static inline WireToEvent xlibConverters[lastCoreEvent + 1] {};
    static inline Hook* active = nullptr;
};

X11EventDrain::X11EventDrain()
{
    if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
        hook = std::make_unique<Hook> (display, listeners);
}

#else

struct X11EventDrain::Hook
{
};

X11EventDrain::X11EventDrain() = default;

#endif

X11EventDrain::~X11EventDrain() = default;
