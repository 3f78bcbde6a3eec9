#include "panel/PanelLookAndFeel.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The panel is drawn and driven without any display.
    setenv ("DISPLAY", ":-1", 1);

    juce::ScopedJuceInitialiser_GUI framework;
    PanelLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    auto result = RUN_ALL_TESTS();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
