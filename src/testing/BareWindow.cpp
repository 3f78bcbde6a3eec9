// The smallest window of the framework, for comparing the application's start-up
// with: the same window class, title, size and background as the application's,
// with nothing in it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class Background : public juce::Component
{
public:
    // The window takes its size from this one, so it has to be set before the component is handed
    // over as content.
    Background() { setSize (600, 400); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a2a2a)); }
};

class Window : public juce::DocumentWindow
{
public:
    Window()
        : DocumentWindow ("Tamrin Mirovel", juce::Colours::lightgrey, DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (false);
        // The window owns and deletes the content; true makes it fit itself around the 600 by 400,
        // so the centring below already works with the final size.
        setContentOwned (new Background(), true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    // Only asks the application to quit; the window itself lives until shutdown().
    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Bare Window"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override { window = std::make_unique<Window>(); }
    // Destroyed here, while the framework is still running, rather than with the application
    // object.
    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<Window> window;
};
} // namespace

static juce::JUCEApplicationBase* createBareWindowApplication()
{
    return new BareWindowApplication();
}

int main (int argc, char* argv[])
{
    // Must be set before main() below, which calls it to make the application object.
    juce::JUCEApplicationBase::createInstance = &createBareWindowApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
