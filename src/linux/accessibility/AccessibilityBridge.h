#pragma once

#include "linux/bus/BusConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The program on the desktop's accessibility bus, where screen readers find
    it: its windows and controls as the framework's accessibility handlers
    describe them, answering AT-SPI2 and announcing their changes.

    It joins only while the desktop has accessibility on (org.a11y.Status on
    the session bus: IsEnabled or ScreenReaderEnabled, as a screen reader sets
    them when it starts), and follows both as they change; it leaves when
    both are off or the bus goes. Without a session bus it takes the address
    the X display announces. No accessibility bus, or accessibility off:
    nothing is connected beyond the session bus it listens on.

    Nothing waits: every call is answered when it comes, on the framework's
    event loop, and the window's start does not wait for the registry.

    Linux only; elsewhere the framework's own bridge serves the system's readers.
*/
class AccessibilityBridge
{
public:
    explicit AccessibilityBridge (const juce::String& applicationName);
    ~AccessibilityBridge();

    /** True while connected to the accessibility bus. */
    bool isConnected() const noexcept { return joined != nullptr; }

    /** True once the registry has taken the application among the desktop's. */
    bool isEmbedded() const noexcept;

private:
    struct Joined;

    void askStatus();
    void follow (bool enabled);
    void askAddress();
    void joinThroughDisplay();
    void join (const juce::String& address);
    void leave();

    static int statusReceived (sd_bus_message* reply, void* self, sd_bus_error*);
    static int statusChanged (sd_bus_message* signal, void* self, sd_bus_error*);
    static int launcherChanged (sd_bus_message* signal, void* self, sd_bus_error*);
    static int addressReceived (sd_bus_message* reply, void* self, sd_bus_error*);

    juce::String applicationName;
    std::unique_ptr<BusConnection> session;
    sd_bus_slot* launcherMatch = nullptr;
    sd_bus_slot* statusMatch = nullptr;
    sd_bus_slot* statusCall = nullptr;
    sd_bus_slot* addressCall = nullptr;
    bool isEnabled = false, screenReaderEnabled = false;
    std::unique_ptr<Joined> joined;

    JUCE_DECLARE_NON_COPYABLE (AccessibilityBridge)
};
