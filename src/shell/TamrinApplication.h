#pragma once

#include "amplifier/AmplifierLink.h"
#if JUCE_LINUX
#include "bus/AmplifierBusObject.h"
#include "linux/accessibility/AccessibilityBridge.h"
#include "linux/instance/ApplicationBusObject.h"
#endif
#include "linux/desktop/FixedSizeHints.h"
#include "linux/desktop/LostDisplay.h"
#include "linux/desktop/PointerTooltips.h"
#if JUCE_WINDOWS
#include "linux/desktop/RepaintFallback.h"
#endif
#include "linux/desktop/ScaleFollower.h"
#include "linux/desktop/SleepingWindows.h"
#include "linux/desktop/WindowIcon.h"
#include "linux/desktop/WindowManagerHints.h"
#include "linux/desktop/X11EventDrain.h"
#include "linux/instance/UserInstanceLock.h"
#include "midi/MidiPorts.h"
#include "panel/PanelLookAndFeel.h"
#include "session/QuitSignals.h"
#include "session/TamrinIdentity.h"
#include "settings/StoredRouting.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The application object: one window around the control panel, one instance per user. */
class Vantrel_TamrinApplication : public juce::JUCEApplication
#if JUCE_LINUX
    , private ApplicationBusObject::Listener
#endif
{
public:
    Vantrel_TamrinApplication();
    ~Vantrel_TamrinApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    class MainWindow : public juce::DocumentWindow
    {
    public:
        /** Shown at once; the launch's startup id, if any, names it to the desktop. */
        MainWindow (juce::String name, AmplifierLink& shownAmplifier, const std::string& startupId);
        ~MainWindow() override;

        void closeButtonPressed() override;
        // A window of one size has nothing to maximise to: the button and a double click on the title bar end here.
        void maximiseButtonPressed() override {}
        void lookAndFeelChanged() override;

    private:
        void nameTitleBarButtons();

        // Lets a window manager know that the window cannot be resized.
        FixedSizeHints sizeHints { *this };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
#if JUCE_LINUX
    /** A launch asked for the window over the session bus: it comes to the front. */
    void activationRequested (const juce::String& startupId) override;
#endif

    /** Deletes the window, lets go of the amplifier, writes its values into
        the store and saves the store. A failure is reported on stderr and sets
        the exit status; its reason is returned.
    */
    juce::Result closeWindowAndSave();

    /** A signal's quit: closes and saves at once, as the window's own quit does. */
    void quitBySignal();

    /** Tells the user, who quit from the window, why the settings were not
        saved; the program ends when the message is dismissed.
    */
    void showSaveFailure (const juce::String& reason);
    void showLockFailure (const juce::String& problem);

    // These outlive the members below: the look and feel everything is drawn
    // with, the signal route to an orderly quit, and the lock held until the
    // settings have been saved.
    PanelLookAndFeel lookAndFeel;
    QuitSignals quitSignals;
    UserInstanceLock instanceLock { tamrinIdentity() };

    // Lets input that Xlib has already read reach the window; lives while the window does.
    std::unique_ptr<X11EventDrain> xEventDrain;
    // No timer of the framework's ticks while nothing happens.
    std::unique_ptr<SleepingWindows> sleepingWindows;
    // Every window drawn at the desktop's scale, and with the program's icon.
    std::unique_ptr<ScaleFollower> scaleFollower;
    std::unique_ptr<WindowIcon> windowIcon;
    std::unique_ptr<WindowManagerHints> windowManagerHints;
#if JUCE_WINDOWS
    // The window repainted where the display gives no vertical blanks (Wine, some remote
    // desktops); it goes with the window (the message box at a failed save keeps its first paint).
    std::unique_ptr<RepaintFallback> repaintFallback;
#endif
    // The system's MIDI ports, and the amplifier reached through them, which the panel shows.
    std::unique_ptr<MidiPorts> midiPorts;
    std::unique_ptr<AmplifierLink> amplifier;
#if JUCE_LINUX
    // The window's amplifier on the user's session bus, where there is one, and
    // the desktops' standard interface through which a launch brings the window forward.
    std::unique_ptr<BusConnection> sessionBus;
    std::unique_ptr<ApplicationBusObject> applicationObject;
    std::unique_ptr<AmplifierBusObject> busObject;
#endif
    std::unique_ptr<juce::AlertWindow> saveFailure, lockFailure;
#if JUCE_LINUX
    // Screen readers' way to every window the program opens: outlives them all.
    std::unique_ptr<AccessibilityBridge> accessibility;
#endif
    // Ctrl+Q, the framework's quit command (on macOS the system's Quit), outlives the window that hears it.
    juce::ApplicationCommandManager commands;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<PointerTooltips> tooltips;
    StoredRouting settings;
};
