#include "panel/PanelLookAndFeel.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

#if ! JUCE_WINDOWS
    // The panel is drawn and driven without any display (Windows needs none of its own).
    setenv ("DISPLAY", ":-1", 1);
#endif

    juce::ScopedJuceInitialiser_GUI framework;
    PanelLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    auto result = RUN_ALL_TESTS();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
