#include "testing/PanelHarness.h"

#include <functional>

// Each control the user touches reaches the panel's listener, which shows as the
// events at the port seam. The steps run in order, each from the state the one
// before left; a mode click is heard twice (the button going off, then the one
// going on), and the first of the two still sees the old mode's button on.
TEST_F (PanelTest, EveryControlReachesThePanel)
{
    ports.names = { "Midi Through Port-0" };
    openPanel();
    ASSERT_FALSE (probe().portOpen()) << "no amplifier's port yet, so nothing is selected";
    ports.takeEvents();

    struct Step
    {
        const char* action;
        std::function<void()> perform;
        std::vector<std::string> events;
    };

    // clang-format off
    const std::vector<Step> steps {
        { "Refresh, once the amplifier is plugged in", [this] { ports.names.add ("TAMRIN MIDI 1"); click (btnRefresh()); },
          { "open TAMRIN MIDI 1", "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 00" } },

        { "Slider1 moved to 4", [this] { slider1().setValue (4.0, juce::sendNotificationSync); },
          { "B0 06 04" } },

        { "Split clicked", [this] { click (btnSplit()); },
          { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 00", "B0 63 01", "B0 62 0B", "B0 06 00",
            "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 00", "B0 63 01", "B0 62 0B", "B0 06 00" } },

        { "Slider2 moved to 7", [this] { slider2().setValue (7.0, juce::sendNotificationSync); },
          { "B0 06 07" } },

        { "Stereo Mix clicked", [this] { click (btnStereo()); },
          { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 00", "B0 63 01", "B0 62 0B", "B0 06 07",
            "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 04" } },

        { "Midi Through Port-0 chosen in the list", [this] { choose (1); },
          { "close TAMRIN MIDI 1", "open Midi Through Port-0", "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 04" } },
    };
    // clang-format on

    for (auto& step : steps)
    {
        step.perform();
        EXPECT_EQ (ports.takeEvents(), step.events) << step.action;
    }
}
