#include "TamrinApplication.h"

#include "panel/ConfigPanel.h"
#include "settings/StoreOptions.h"

#include <iostream>

Vantrel_TamrinApplication::Vantrel_TamrinApplication()
    : quitSignals ([this]
                   { systemRequestedQuit(); })
{
}

Vantrel_TamrinApplication::~Vantrel_TamrinApplication() = default;

const juce::String Vantrel_TamrinApplication::getApplicationName()
{
    return "Tamrin Mirovel";
}

const juce::String Vantrel_TamrinApplication::getApplicationVersion()
{
    return "1.2";
}

bool Vantrel_TamrinApplication::moreThanOneInstanceAllowed()
{
#if JUCE_LINUX || JUCE_BSD
    // Here the framework's own check uses one lock file for the whole machine,
    // which another user can hold; the per-user lock in initialise() takes its place.
    return true;
#else
    return false;
#endif
}

void Vantrel_TamrinApplication::initialise (const juce::String&)
{
    // A quit requested here ends the run before the message loop starts.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << getApplicationName() << ": cannot open the display" << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // A second launch by the same user ends here, without a window and without touching the settings.
    if (! instanceLock.tryToTake())
    {
        quit();
        return;
    }

    xEventDrain = std::make_unique<X11EventDrain>();

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    applicationProperties.setStorageParameters (makeStoreOptions());

    midiPorts = MidiPorts::openSystemPorts();
    mainWindow.reset (new MainWindow (getApplicationName(), applicationProperties, *midiPorts));
}

void Vantrel_TamrinApplication::shutdown()
{
    mainWindow = nullptr;
    midiPorts = nullptr;
    xEventDrain = nullptr;

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void Vantrel_TamrinApplication::anotherInstanceStarted (const juce::String&)
{
}

void Vantrel_TamrinApplication::systemRequestedQuit()
{
    quit();
}

//==============================================================================
Vantrel_TamrinApplication::MainWindow::MainWindow (juce::String name, juce::ApplicationProperties& store, MidiPorts& ports)
    : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (false);
    setContentOwned (new ConfigPanel (store, ports), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

Vantrel_TamrinApplication::MainWindow::~MainWindow() = default;

void Vantrel_TamrinApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
