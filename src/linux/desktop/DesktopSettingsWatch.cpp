// First: it switches on the framework's X11 declarations.
#include "linux/desktop/X11Properties.h"

#include "DesktopSettingsWatch.h"

#if JUCE_LINUX

#include "linux/desktop/XSettingsBytes.h"

#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

struct DesktopSettingsWatch::Hook
{
    Hook (Listener& l, ::Display* d)
        : listener (l)
        , display (d)
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        root = DefaultRootWindow (display);
        settingsSelection = X11Properties::atom (display, ("_XSETTINGS_S" + juce::String (DefaultScreen (display))).toRawUTF8());
        settingsProperty = X11Properties::atom (display, "_XSETTINGS_SETTINGS");
        managerAnnouncement = X11Properties::atom (display, "MANAGER");

        // The resources change on the root, where a new settings manager also announces itself.
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, root, &attributes);
        rootEvents = attributes.your_event_mask;
        XSelectInput (display, root, rootEvents | PropertyChangeMask | StructureNotifyMask);

        active = this;
        frameworkNextEvent = X11Properties::swapIn (&juce::X11Symbols::xNextEvent, nextEventSeen);
    }

    ~Hook()
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        X11Properties::putBack (&juce::X11Symbols::xNextEvent, nextEventSeen, frameworkNextEvent);

        active = nullptr;
        XSelectInput (display, root, rootEvents);
    }

    DesktopScaleSettings read()
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        // The manager's window, watched before it is read, so that no change slips between.
        auto owner = XGetSelectionOwner (display, settingsSelection);

        if (owner != settingsOwner && owner != None)
            XSelectInput (display, owner, PropertyChangeMask | StructureNotifyMask);

        settingsOwner = owner;

        // A manager that exits leaves what it published in place until another says otherwise,
        // as it does for GTK: a restart of the desktop's settings daemon is no change of scale.
        if (auto bytes = owner != None ? X11Properties::get8 (display, owner, settingsProperty, settingsProperty) : std::nullopt)
        {
            auto integers = readXSettingsIntegers (bytes->getData(), bytes->getSize());

            published = {};

            if (auto factor = integers.find ("Gdk/WindowScalingFactor"); factor != integers.end())
                published.windowScalingFactor = factor->second;

            if (auto dpi = integers.find ("Xft/DPI"); dpi != integers.end())
                published.xftDpi = dpi->second;
        }

        auto settings = published;
        if (auto resources = X11Properties::get8 (display, root, XA_RESOURCE_MANAGER, XA_STRING))
            settings.resources = juce::String::fromUTF8 (static_cast<const char*> (resources->getData()), (int) resources->getSize());

        return settings;
    }

    bool announcesAChange (const XEvent& event) const
    {
        switch (event.type)
        {
            case PropertyNotify:
                return (event.xproperty.window == settingsOwner && event.xproperty.atom == settingsProperty) || (event.xproperty.window == root && event.xproperty.atom == XA_RESOURCE_MANAGER);

            case ClientMessage:
                return event.xclient.window == root && event.xclient.message_type == managerAnnouncement && event.xclient.format == 32 && (Atom) event.xclient.data.l[1] == settingsSelection;

            case DestroyNotify:
                return event.xdestroywindow.window == settingsOwner && settingsOwner != None;

            default:
                return false;
        }
    }

    // The framework reads each event here, on the message thread, and then acts on it.
    static int nextEventSeen (::Display* d, XEvent* event)
    {
        auto result = frameworkNextEvent (d, event);

        if (active != nullptr && active->announcesAChange (*event))
            active->listener.desktopSettingsChanged();

        return result;
    }

    Listener& listener;
    ::Display* const display;
    ::Window root = None, settingsOwner = None;
    Atom settingsSelection = None, settingsProperty = None, managerAnnouncement = None;
    long rootEvents = NoEventMask;

    // The settings of the last manager seen, without the resources.
    DesktopScaleSettings published;

    static inline juce::X11Symbols::XNextEvent frameworkNextEvent = nullptr;
    static inline Hook* active = nullptr;
};

DesktopSettingsWatch::DesktopSettingsWatch (Listener& listener)
{
    if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
        hook = std::make_unique<Hook> (listener, display);
}

DesktopScaleSettings DesktopSettingsWatch::read()
{
    return hook != nullptr ? hook->read() : DesktopScaleSettings {};
}

#else

struct DesktopSettingsWatch::Hook
{
};

DesktopSettingsWatch::DesktopSettingsWatch (Listener&) {}

DesktopScaleSettings DesktopSettingsWatch::read() { return {}; }

#endif

DesktopSettingsWatch::~DesktopSettingsWatch() = default;
