// First: it switches on the framework's X11 declarations.
#include "X11Properties.h"

#include "SleepingWindows.h"

#include "FrameworkTimers.h"

#if JUCE_LINUX || JUCE_BSD

namespace
{
/** Rides on a window's component, where the framework asks before each
    repaint whether to go on (a cached image's place, which a top-level
    component's own paint never uses), and on its peer's vertical blank,
    which comes before the peer draws what is pending.
*/
class RepaintWaker : public juce::CachedComponentImage
    , private juce::ComponentPeer::VBlankListener
{
public:
    explicit RepaintWaker (juce::Component& c)
        : component (c)
    {
    }

    // Deleted with its component, whose peer may be gone by then: only a peer still there is told.
    ~RepaintWaker() override
    {
        if (listenedTo != nullptr && juce::ComponentPeer::isValidPeer (listenedTo))
            listenedTo->removeVBlankListener (this);
    }

    /** Follows the component's present peer; the framework makes a new one now and then. */
    void follow()
    {
        auto* peer = component.getPeer();

        if (peer == nullptr || peer == listenedTo)
            return;

        listenedTo = peer;
        peer->addVBlankListener (this);
    }

    // Never called for a top-level component, but whoever asks gets the component as it is.
    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }

    bool invalidateAll() override { return wake(); }
    bool invalidate (const juce::Rectangle<int>&) override { return wake(); }
    void releaseResources() override {}

private:
    bool wake()
    {
        if (auto* peer = component.getPeer(); peer != nullptr && peer == listenedTo)
            FrameworkTimers::startVBlankTimer (*peer);

        return true; // the framework goes on with the repaint
    }

    // Before the peer draws: a tick with nothing left to draw is the last.
    void onVBlank() override
    {
        if (auto* peer = component.getPeer(); peer != nullptr && ! FrameworkTimers::isRepaintPending (*peer))
            FrameworkTimers::stopVBlankTimer (*peer);
    }

    juce::Component& component;
    juce::ComponentPeer* listenedTo = nullptr;
};
} // namespace

struct SleepingWindows::Hook
{
    Hook()
    {
        frameworkMapWindow = X11Properties::swapIn (&juce::X11Symbols::xMapWindow, mapAndSleep);
        active = true;

        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            attach (juce::ComponentPeer::getPeer (i)->getComponent());
    }

    ~Hook()
    {
        active = false;

        X11Properties::putBack (&juce::X11Symbols::xMapWindow, mapAndSleep, frameworkMapWindow);

        // The framework's timers run again as they would without us.
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        {
            auto* peer = juce::ComponentPeer::getPeer (i);

            if (dynamic_cast<RepaintWaker*> (peer->getComponent().getCachedComponentImage()) != nullptr)
                peer->getComponent().setCachedComponentImage (nullptr);

            FrameworkTimers::startVBlankTimer (*peer);
        }
    }

    static void attach (juce::Component& component)
    {
        auto* waker = dynamic_cast<RepaintWaker*> (component.getCachedComponentImage());

        // A component buffered to an image keeps its own.
        if (waker == nullptr && component.getCachedComponentImage() == nullptr)
            component.setCachedComponentImage (waker = new RepaintWaker (component));

        if (waker != nullptr)
            waker->follow();
    }

    // The framework maps a window on the message thread, with the display locked.
    static void mapAndSleep (::Display* display, ::Window window)
    {
        if (active)
            for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
                if (auto* peer = juce::ComponentPeer::getPeer (i); (::Window) peer->getNativeHandle() == window)
                    attach (peer->getComponent());

        frameworkMapWindow (display, window);
    }

    static inline juce::X11Symbols::XMapWindow frameworkMapWindow = nullptr;
    static inline bool active = false;
};

#else

struct SleepingWindows::Hook
{
};

#endif

SleepingWindows::SleepingWindows (X11EventDrain& d)
    : drain (d)
    , hook (std::make_unique<Hook>())
{
    drain.addListener (this);
    startTimer (focusSettleMilliseconds);
}

SleepingWindows::~SleepingWindows()
{
    drain.removeListener (this);
    stopTimer();
}

void SleepingWindows::eventsArrived()
{
#if JUCE_LINUX || JUCE_BSD
    // A menu follows the pointer outside its window.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
        FrameworkTimers::stopPointerPoll();
#endif

    startTimer (focusSettleMilliseconds);
}

void SleepingWindows::timerCallback()
{
    stopTimer();

#if JUCE_LINUX || JUCE_BSD
    FrameworkTimers::stopFocusCheck();

    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
        FrameworkTimers::stopPointerPoll();
#endif
}
