/*
 * Runs a small JUCE program with one window of widgets on top of the desktop layer. Start-up
 * passes two gates in order, a display and then the per-user lock. Failing either one calls quit()
 * and returns early, so shutdown() may find the window and its helpers still null. On Linux a
 * session bus object lets a later launch ask this one to bring its window forward.
 */
#include "GalleryWindow.h"
#include "linux/desktop/LostDisplay.h"
#include "linux/desktop/ScaleFollower.h"
#include "linux/desktop/X11EventDrain.h"
#include "linux/instance/SecondLaunch.h"
#include "linux/instance/StartupNotification.h"
#include "linux/instance/UserInstanceLock.h"
#include "linux/instance/WindowActivation.h"
#if JUCE_LINUX
#include "linux/accessibility/AccessibilityBridge.h"
#include "linux/bus/BusConnection.h"
#include "linux/instance/ApplicationBusObject.h"
#endif

#include <iostream>

namespace
{
const ProgramIdentity& galleryIdentity()
{
    // Built on first use, so the lock member's initialiser can already rely on it.
    static const ProgramIdentity identity { "Widget Gallery", "widget-gallery", "com.example.Gallery", "/com/example/Gallery", "Example" };
    return identity;
}
} // namespace

/** Another program on the desktop layer: only the framework's widgets, and
    what the layer gives any program that links it.
*/
class GalleryApplication : public juce::JUCEApplication
#if JUCE_LINUX
    , private ApplicationBusObject::Listener
#endif
{
public:
    const juce::String getApplicationName() override { return galleryIdentity().name; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    // The layer's per-user lock takes the place of the framework's machine-wide one.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Taken before the first branch because both outcomes need it: a second launch passes it
        // on, a first launch ties it to its window.
        auto startupId = StartupNotification::takeStartupId();

        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cerr << getApplicationName() << ": cannot open the display" << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        LostDisplay::watch();

        // A failed take has two meanings. With a problem text the lock itself could not be used,
        // and the exit value is 1; with an empty one another instance holds it, and this launch
        // hands over and ends normally.
        if (! instanceLock.tryToTake())
        {
            if (auto problem = instanceLock.getProblem(); problem.isNotEmpty())
            {
                std::cerr << getApplicationName() << ": " << problem << std::endl;
                setApplicationReturnValue (1);
                quit();
                return;
            }

            SecondLaunch::bringTheOpenWindowForward (galleryIdentity(), startupId, -1);
            quit();
            return;
        }

        xEventDrain = std::make_unique<X11EventDrain>();
        scaleFollower = std::make_unique<ScaleFollower>();
        window = std::make_unique<GalleryWindow> (getApplicationName());
        // The window gets the id while still hidden, so it carries it when first shown; the launch
        // is reported complete only after that.
        StartupNotification::identify (*window, startupId);
        window->setVisible (true);
        StartupNotification::complete (startupId);

#if JUCE_LINUX
        juce::String noBus;

        // Without a session bus the gallery runs on, only without the bus object and name.
        if (sessionBus = BusConnection::toSessionBus (noBus); sessionBus != nullptr)
        {
            applicationObject = std::make_unique<ApplicationBusObject> (*sessionBus, static_cast<ApplicationBusObject::Listener&> (*this), galleryIdentity());
            sessionBus->requestName (galleryIdentity().busName.toRawUTF8());
        }

        accessibility = std::make_unique<AccessibilityBridge> (getApplicationName());
#endif
    }

    void shutdown() override
    {
#if JUCE_LINUX
        // The object was built on a reference to the connection, so it goes first. That also ends
        // activation requests before the window is destroyed.
        applicationObject = nullptr;
        sessionBus = nullptr;
        accessibility = nullptr;
#endif
        window = nullptr;
        scaleFollower = nullptr;
        xEventDrain = nullptr;
    }

    void systemRequestedQuit() override { quit(); }

private:
#if JUCE_LINUX
    void activationRequested (const juce::String& startupId) override
    {
        if (window != nullptr)
            WindowActivation::bringToFront (*window, StartupNotification::getTimestamp (startupId.toStdString()));

        // Done even without a window, so that the launch does not stay pending.
        StartupNotification::complete (startupId.toStdString());
    }
#endif

    // Declared first and therefore destroyed last, after the members below.
    UserInstanceLock instanceLock { galleryIdentity() };
    std::unique_ptr<X11EventDrain> xEventDrain;
    std::unique_ptr<ScaleFollower> scaleFollower;
#if JUCE_LINUX
    std::unique_ptr<BusConnection> sessionBus;
    std::unique_ptr<ApplicationBusObject> applicationObject;
    // Outlives every window it reads.
    std::unique_ptr<AccessibilityBridge> accessibility;
#endif
    std::unique_ptr<GalleryWindow> window;
};

static juce::JUCEApplicationBase* createGallery()
{
    return new GalleryApplication();
}

int main (int argc, char* argv[])
{
    // Must be set before main() runs, which creates the application through it.
    juce::JUCEApplicationBase::createInstance = &createGallery;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
