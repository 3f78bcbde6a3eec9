// The bridge joins the accessibility bus only while the desktop has
// accessibility on, follows it as a screen reader starts and stops, and finds
// the bus again when its launcher or its registry comes back.

#include <juce_core/juce_core.h>

#if JUCE_LINUX

#include "panel/tests/ScreenReaderFixture.h"

namespace
{
class JoiningTheAccessibilityBus : public ScreenReaderTest
{
protected:
    /** The window open, and the bridge started beside it. */
    void startBridge (const Routing& stored = readerStereo4)
    {
        openWindow (stored, true);
        bridge = std::make_unique<AccessibilityBridge> ("Tamrin Mirovel");
    }

    bool joins()
    {
        return desktop->waitFor ([this]
                                 { return bridge->isEmbedded(); });
    }

    bool leaves()
    {
        return desktop->waitFor ([this]
                                 { return ! bridge->isConnected(); });
    }

    /** Whatever the bridge would do about what it has heard so far is done. */
    void settle() { ASSERT_TRUE (desktop->everyoneHasAnswered()); }
};

TEST_F (JoiningTheAccessibilityBus, NotWhileAccessibilityIsOff)
{
    startDesktop (false);
    startBridge();
    settle();

    EXPECT_FALSE (bridge->isConnected());
    EXPECT_EQ (desktop->embeds, 0);
}

TEST_F (JoiningTheAccessibilityBus, WhenAScreenReaderTurnsItOnAndLeavesWhenItIsOff)
{
    startDesktop (false);
    startBridge();
    settle();

    desktop->setStatus (false, true);
    ASSERT_TRUE (joins());
    EXPECT_EQ (desktop->embeds, 1);

    // On in both ways is still on, and joins nothing more.
    desktop->setStatus (true, true);
    settle();
    EXPECT_TRUE (bridge->isConnected());
    EXPECT_EQ (desktop->embeds, 1);

    desktop->setStatus (false, false);
    EXPECT_TRUE (leaves());

    // And again, by the other property: a reader reads the window as before.
    desktop->setStatus (true, false);
    ASSERT_TRUE (joins());
    EXPECT_EQ (desktop->embeds, 2);
    EXPECT_EQ (desktop->ask (Atspi::rootPath, "call Accessible.GetChildren").value, "[frame 'Tamrin Mirovel']");
}

TEST_F (JoiningTheAccessibilityBus, WhenTheLauncherStartsAfterTheWindowAndLeavesWhenItGoes)
{
    startDesktop (true);
    desktop->stopLauncher();
    startBridge();
    settle();
    EXPECT_FALSE (bridge->isConnected());

    desktop->startLauncher (true);
    ASSERT_TRUE (joins());

    desktop->stopLauncher();
    EXPECT_TRUE (leaves());
}

TEST_F (JoiningTheAccessibilityBus, WithoutHoldingUpTheWindowWhenTheRegistryNeverAnswers)
{
    startDesktop (true);
    desktop->answersEmbed = false;
    startBridge();
    ASSERT_TRUE (desktop->waitFor ([this]
                                   { return desktop->embeds == 1; }));
    EXPECT_FALSE (bridge->isEmbedded());
    ports.takeEvents();

    // The window goes on as ever, and a reader that finds it is answered.
    press (juce::KeyPress (juce::KeyPress::tabKey));
    press (juce::KeyPress (juce::KeyPress::tabKey));
    press (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (ports.takeEvents(), (Events { "close TAMRIN Sim", "open TAMRIN Sim", "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 04" })) << "Refresh, from the keyboard";
    EXPECT_EQ (desktop->ask (Atspi::rootPath, "call Accessible.GetChildren").value, "[frame 'Tamrin Mirovel']");
}

TEST_F (JoiningTheAccessibilityBus, AgainWhenTheRegistryStartsAgain)
{
    startDesktop (true);
    startBridge();
    ASSERT_TRUE (joins());

    desktop->announceRegistry();
    EXPECT_TRUE (desktop->waitFor ([this]
                                   { return desktop->embeds == 2; }));
}

TEST_F (JoiningTheAccessibilityBus, AndTellsWhereTheUserIsAndNothingElse)
{
    startDesktop (true);
    startBridge (readerSplit35);
    ASSERT_TRUE (joins());

    // As a window manager's activating it would have, had the registry known of the window then.
    EXPECT_EQ (desktop->takeEvents(), (std::vector<std::string> { "frame 'Tamrin Mirovel': window activate", "frame 'Tamrin Mirovel': active on" }));
    EXPECT_EQ (ports.messages(), heardSplit35) << "as the window sends when it connects, and no more";
}
} // namespace

#endif
