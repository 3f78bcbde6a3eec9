#include "panel/PanelLookAndFeel.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Windows draws and drives the panel without a display of its own.
    juce::ScopedJuceInitialiser_GUI framework;
    PanelLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    auto result = RUN_ALL_TESTS();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
