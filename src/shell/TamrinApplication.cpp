#include "TamrinApplication.h"

#include "IconPictures.h"
#include "TamrinVersion.h"
#include "linux/instance/SecondLaunch.h"
#include "linux/instance/StartupNotification.h"
#include "linux/instance/WindowActivation.h"
#include "panel/ConfigPanel.h"
#if JUCE_LINUX
#include "bus/BusNames.h"
#endif

#include <iostream>

Vantrel_TamrinApplication::Vantrel_TamrinApplication()
    : quitSignals ([this]
                   { quitBySignal(); })
{
}

Vantrel_TamrinApplication::~Vantrel_TamrinApplication() = default;

const juce::String Vantrel_TamrinApplication::getApplicationName()
{
    return "Tamrin Mirovel";
}

const juce::String Vantrel_TamrinApplication::getApplicationVersion()
{
    return tamrinVersion;
}

bool Vantrel_TamrinApplication::moreThanOneInstanceAllowed()
{
#if JUCE_LINUX || JUCE_BSD || JUCE_WINDOWS
    // Here the framework's own check uses one lock file, or on Windows one
    // global mutex, for the whole machine, which another user can hold; the
    // per-user lock in initialise() takes its place.
    return true;
#else
    return false;
#endif
}

void Vantrel_TamrinApplication::initialise (const juce::String&)
{
    // The launch's startup notification belongs to this run, not to a program it starts.
    auto startupId = StartupNotification::takeStartupId();

    // A quit requested here ends the run before the message loop starts.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << getApplicationName() << ": cannot open the display" << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // From here a lost display ends the run through shutdown(), not inside Xlib.
    LostDisplay::watch();

    // A second launch by the same user ends here, without a window of its own and
    // without touching the settings: the open window comes forward instead.
    if (! instanceLock.tryToTake())
    {
        if (auto problem = instanceLock.getProblem(); problem.isNotEmpty())
        {
            showLockFailure (problem);
            StartupNotification::complete (startupId);
            return;
        }

        SecondLaunch::bringTheOpenWindowForward (tamrinIdentity(), startupId, quitSignals.getPipe());
        quit();
        return;
    }

    xEventDrain = std::make_unique<X11EventDrain>();
    sleepingWindows = std::make_unique<SleepingWindows> (*xEventDrain);
    scaleFollower = std::make_unique<ScaleFollower>();
    windowIcon = std::make_unique<WindowIcon> (getIconPictures());
    windowManagerHints = std::make_unique<WindowManagerHints>();

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // A file that cannot be read gives the defaults; it is kept beside the new one at quit.
    settings.open();

    midiPorts = MidiPorts::openSystemPorts (getApplicationName());
    amplifier = std::make_unique<AmplifierLink> (*midiPorts, settings.read());
    mainWindow.reset (new MainWindow (getApplicationName(), *amplifier, startupId));
    tooltips = std::make_unique<PointerTooltips> (*mainWindow, 700);
#if JUCE_WINDOWS
    repaintFallback = std::make_unique<RepaintFallback> (*mainWindow);
#endif

    // It calls systemRequestedQuit(), as the close button does.
    commands.registerAllCommandsForTarget (this);
    mainWindow->addKeyListener (commands.getKeyMappings());

    // The window is shown before the amplifier is connected.
    amplifier->followPorts();

#if JUCE_LINUX
    // Without a session bus (ssh, a bare console) the window runs all the same.
    juce::String noBus;

    if (sessionBus = BusConnection::toSessionBus (noBus); sessionBus != nullptr)
    {
        applicationObject = std::make_unique<ApplicationBusObject> (*sessionBus, static_cast<ApplicationBusObject::Listener&> (*this), tamrinIdentity());
        busObject = std::make_unique<AmplifierBusObject> (*sessionBus, *amplifier);

        // Another program may hold the name for a while: it is ours once it lets go.
        sessionBus->requestName (BusNames::service, [name = getApplicationName()]
                                 { std::cerr << name << ": another program holds the name " << BusNames::service
                                             << " on the session bus; this window takes it as soon as it is free, and tamrinctl reaches the window from then on"
                                             << std::endl; });
    }

    // Joins the accessibility bus later, if the desktop has one and accessibility is on.
    accessibility = std::make_unique<AccessibilityBridge> (getApplicationName());
#endif
}

void Vantrel_TamrinApplication::shutdown()
{
    // A signal can end the run while the user reads why the settings were not saved.
    saveFailure = nullptr;
    lockFailure = nullptr;

    // A quit by signal or by a lost display comes here with the window still open.
    if (mainWindow != nullptr)
        closeWindowAndSave();

#if JUCE_LINUX
    busObject = nullptr;
    applicationObject = nullptr;
    sessionBus = nullptr;
    accessibility = nullptr;
#endif
    amplifier = nullptr;
    midiPorts = nullptr;
    windowManagerHints = nullptr;
    windowIcon = nullptr;
#if JUCE_WINDOWS
    repaintFallback = nullptr;
#endif
    scaleFollower = nullptr;
    sleepingWindows = nullptr;
    xEventDrain = nullptr;

    if (LostDisplay::wasLost())
    {
        std::cerr << getApplicationName() << ": lost the connection to the display" << std::endl;
        setApplicationReturnValue (1);
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void Vantrel_TamrinApplication::quitBySignal()
{
    // Whoever sent it may not wait for long: the window is closed and the
    // settings saved now, and nothing more is answered on any bus, however
    // much is queued there.
#if JUCE_LINUX
    accessibility = nullptr;
#endif
    saveFailure = nullptr;

    if (mainWindow != nullptr)
        closeWindowAndSave();

    quit();
}

void Vantrel_TamrinApplication::anotherInstanceStarted (const juce::String&)
{
    // On macOS the framework's own single-instance check sends a second launch here.
    if (mainWindow != nullptr)
        mainWindow->toFront (true);
}

#if JUCE_LINUX
void Vantrel_TamrinApplication::activationRequested (const juce::String& startupId)
{
    if (mainWindow != nullptr)
        WindowActivation::bringToFront (*mainWindow, StartupNotification::getTimestamp (startupId.toStdString()));

    StartupNotification::complete (startupId.toStdString());
}
#endif

void Vantrel_TamrinApplication::systemRequestedQuit()
{
    // The user quit from the window (or, on macOS, from the application menu)
    // and is there to read a message, which needs the message loop: so the
    // window is closed and the settings saved here, while it still runs.
    if (mainWindow == nullptr)
    {
        quit();
        return;
    }

    if (auto saved = closeWindowAndSave(); saved.failed())
        showSaveFailure (saved.getErrorMessage());
    else
        quit();
}

juce::Result Vantrel_TamrinApplication::closeWindowAndSave()
{
#if JUCE_LINUX
    // The name goes first: from here on tamrinctl finds no window to go through.
    busObject = nullptr;
    applicationObject = nullptr;
    sessionBus = nullptr;
#endif

    tooltips = nullptr;
#if JUCE_WINDOWS
    repaintFallback = nullptr;
#endif
    mainWindow = nullptr;

    // The port is closed before the values are written.
    auto routing = amplifier->getRouting();
    amplifier = nullptr;

    auto saved = settings.write (routing);

    if (saved.failed())
    {
        std::cerr << getApplicationName() << ": could not save the settings to "
                  << settings.getFile().getFullPathName()
                  << ": " << saved.getErrorMessage() << std::endl;
        setApplicationReturnValue (1);
    }

    return saved;
}

void Vantrel_TamrinApplication::showLockFailure (const juce::String& problem)
{
    // A launch from the menu has no stderr: the box says it too.
    std::cerr << getApplicationName() << ": " << problem << std::endl;
    setApplicationReturnValue (1);

    lockFailure = std::make_unique<juce::AlertWindow> (
        getApplicationName() + " cannot start",
        "Only one window may run for each user, and the lock that makes sure of it cannot be taken:\n\n" + problem.substring (0, 1).toUpperCase() + problem.substring (1) + ".",
        juce::MessageBoxIconType::NoIcon);

    lockFailure->addButton ("Quit", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    lockFailure->enterModalState (true, juce::ModalCallbackFunction::create ([] (int)
                                                                             { quit(); }),
                                  false);
    lockFailure->centreWithSize (lockFailure->getWidth(), lockFailure->getHeight());
}

void Vantrel_TamrinApplication::showSaveFailure (const juce::String& reason)
{
    auto file = settings.getFile().getFullPathName();

    saveFailure = std::make_unique<juce::AlertWindow> (
        "Settings not saved",
        "The routing mode and the sensitivity levels of this session could not be saved to\n\n" + file + "\n\n" + reason.substring (0, 1).toUpperCase() + reason.substring (1) + ".",
        juce::MessageBoxIconType::NoIcon);

    saveFailure->addButton ("Quit", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    saveFailure->enterModalState (true, juce::ModalCallbackFunction::create ([] (int)
                                                                             { quit(); }),
                                  false);

    // Once shown: a window manager places a new window by its own rules, and only a later move puts it in the middle.
    saveFailure->centreWithSize (saveFailure->getWidth(), saveFailure->getHeight());
}

//==============================================================================
Vantrel_TamrinApplication::MainWindow::MainWindow (juce::String name, AmplifierLink& shownAmplifier, const std::string& startupId)
    : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (false);
    nameTitleBarButtons();
    // Given the focus, the window hands it to the panel, from where Tab reaches the controls.
    setWantsKeyboardFocus (false);
    setContentOwned (new ConfigPanel (shownAmplifier), true);
    // In the work area, title bar within reach, also on a screen smaller than the window.
    ScaleFollower::centreOnScreen (*this);

    // The launch is over once the window is there: the busy cursor stops.
    StartupNotification::identify (*this, startupId);
    setVisible (true);
    StartupNotification::complete (startupId);
}

Vantrel_TamrinApplication::MainWindow::~MainWindow() = default;

void Vantrel_TamrinApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

void Vantrel_TamrinApplication::MainWindow::lookAndFeelChanged()
{
    DocumentWindow::lookAndFeelChanged();
    nameTitleBarButtons();
}

void Vantrel_TamrinApplication::MainWindow::nameTitleBarButtons()
{
    // Drawn without words, and made again with each look: a screen reader hears these.
    if (auto* button = getMinimiseButton())
        button->setTitle (TRANS ("Minimise"));

    if (auto* button = getMaximiseButton())
    {
        button->setTitle (TRANS ("Maximise"));
        FixedSizeHints::markInert (*button);
    }

    if (auto* button = getCloseButton())
        button->setTitle (TRANS ("Close"));
}
