#pragma once

#include "linux/accessibility/AccessibilityBridge.h"
#include "linux/accessibility/tests/DesktopAccessibility.h"
#include "testing/HeadlessWindow.h"
#include "testing/PanelSpy.h"
#include "testing/PrivateSessionBus.h"

inline const Routing readerStereo4 { true, 4, 3, 5 };
inline const Routing readerSplit35 { false, 4, 3, 5 };

inline const Events heardStereo4 { "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 04" };
inline const Events heardSplit35 { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 05" };

/** The panel in its window, on a desktop with accessibility on, and the bridge joined. */
class ScreenReaderTest : public WatchedPanelTest
{
public:
    AmplifierLink* linkOf() { return link.get(); }
    juce::Slider& slider2Of() { return slider2(); }

    /** The amplifier's port vanishes, as when it is switched off. */
    void unplug()
    {
        ports.names = { "Midi Through Port-0" };
        ports.announce();
        ports.deliverAnnouncement();
    }

    /** The amplifier's port appears, as when it is switched on. */
    void plugIn()
    {
        ports.names.add ("TAMRIN Sim");
        ports.announce();
        ports.deliverAnnouncement();
    }

    /** A key pressed in the window, and what the message loop then delivers. */
    void press (const juce::KeyPress& key)
    {
        window->press (key);
        deliverPendingMessages();
    }

protected:
    PrivateSessionBus daemon;
    std::unique_ptr<DesktopAccessibility> desktop;
    std::unique_ptr<HeadlessWindow> window;
    std::unique_ptr<AccessibilityBridge> bridge;

    void startDesktop (bool accessibilityOn = true)
    {
        ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";
        desktop = std::make_unique<DesktopAccessibility> (daemon.getAddress());
        ASSERT_TRUE (desktop->isConnected());
        desktop->startLauncher (accessibilityOn);
    }

    /** The window as the application opens it, at (100, 50) on the screen. */
    void openWindow (const Routing& stored, bool amplifier)
    {
        storeRouting (stored);
        listPorts (amplifier);
        openPanel();
        watchWidgets();

        window = std::make_unique<HeadlessWindow> (*panel, HeadlessWindow::Accessibility::on);
        window->setName ("Tamrin Mirovel");
        window->setTopLeftPosition (100, 50);
        window->activate();
        deliverPendingMessages();
    }

    /** The desktop, the window, and the bridge joined: nothing heard or announced yet. */
    void start (const Routing& stored, bool amplifier)
    {
        startDesktop();
        openWindow (stored, amplifier);
        bridge = std::make_unique<AccessibilityBridge> ("Tamrin Mirovel");
        ASSERT_TRUE (desktop->waitFor ([this]
                                       { return bridge->isEmbedded(); }))
            << "the application did not join the registry";
        desktop->takeEvents();
        ports.takeEvents();
        heard.take();
    }

    void TearDown() override
    {
        bridge = nullptr;
        closePanel();
        window = nullptr;
        desktop = nullptr;
    }

    std::string path (const std::string& object)
    {
        return object[0] == '/' ? object : desktop->find (object);
    }
};
