// While a modal component is up (the device list's pop-up, a message box),
// the framework empties the state of everything behind it: a reader keeps
// the window's tree and states as they were, and what it asks of the
// controls there is refused, as the mouse's clicks are, until it goes.

#include <juce_core/juce_core.h>

#if JUCE_LINUX

#include "panel/tests/ScreenReaderFixture.h"

namespace
{
class BehindAModalComponent : public ScreenReaderTest
{
protected:
    juce::Label message { "message", "Choose" };
    std::unique_ptr<HeadlessWindow> modal;

    void openModal()
    {
        message.setSize (200, 80);
        modal = std::make_unique<HeadlessWindow> (message, HeadlessWindow::Accessibility::on);
        modal->setName ("Choose");
        modal->enterModalState (false);
        deliverPendingMessages();
    }

    void closeModal()
    {
        modal->exitModalState (0);
        modal = nullptr;
        deliverPendingMessages();
    }

    void TearDown() override
    {
        modal = nullptr;
        ScreenReaderTest::TearDown();
    }

    /** The lines of the tree that belong to the panel's window. */
    std::vector<std::string> panelsWindow()
    {
        auto tree = desktop->readTree();
        auto end = std::find_if (tree.begin() + 2, tree.end(), [] (auto& line)
                                 { return line.rfind ("  frame", 0) == 0; });
        return { tree.begin(), end };
    }
};

TEST_F (BehindAModalComponent, TheWindowKeepsItsTreeAndStates)
{
    start (readerSplit35, true);
    auto before = panelsWindow();

    openModal();
    ASSERT_TRUE (panel->isCurrentlyBlockedByAnotherModalComponent());

    auto during = panelsWindow();
    during[1] = before[1]; // the frame, no longer the active one
    EXPECT_EQ (during, before);

    // The new window and the focus: nothing of the window behind leaves or changes.
    for (auto& event : desktop->takeEvents())
        EXPECT_TRUE (event.find ("remove") == std::string::npos && event.find ("showing off") == std::string::npos && event.find ("sensitive off") == std::string::npos)
            << event;
}

TEST_F (BehindAModalComponent, WhatIsAskedBehindItIsRefusedUntilItGoes)
{
    start (readerSplit35, true);
    auto refresh = desktop->find ("push button 'Refresh'");
    auto slider = desktop->find ("slider 'Sensitivity Ch1 (dB)'");
    auto split = desktop->find ("radio button 'Stereo Mix'");
    openModal();

    EXPECT_EQ (desktop->ask (refresh, "call Action.DoAction i 0").value, "false");
    EXPECT_EQ (desktop->ask (split, "call Action.DoAction i 0").value, "false");
    EXPECT_EQ (desktop->ask (refresh, "call Component.GrabFocus").value, "false");
    EXPECT_EQ (desktop->ask (slider, "set Value.CurrentValue d 7").error, "org.freedesktop.DBus.Error.Failed: The control takes no input now");
    deliverPendingMessages();
    EXPECT_EQ (ports.takeEvents(), Events {}) << "a refused request sent something";
    EXPECT_EQ (shown(), "Split 3 5");

    closeModal();
    EXPECT_EQ (desktop->ask (slider, "set Value.CurrentValue d 7").error, "");
    deliverPendingMessages();
    EXPECT_EQ (ports.takeEvents(), (Events { "B0 63 01", "B0 62 0A", "B0 06 07" }));
    EXPECT_EQ (shown(), "Split 7 5");
}
} // namespace

#endif
