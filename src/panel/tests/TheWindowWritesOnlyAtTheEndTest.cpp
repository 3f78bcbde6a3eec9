#include "testing/SettingsFiles.h"
#include "testing/PanelHarness.h"

// The window's gestures change what the amplifier hears, never the file: it is
// written once, at the end of an orderly quit.
TEST_F (PanelTest, TheRunsChangesReachTheFileOnlyAtTheEnd)
{
    home.writeSettings (settingsXml ({ { "VolumeMix", "2" }, { "VolumeCh1", "3" }, { "VolumeCh2", "4" }, { "StereoMode", "1" } }));
    auto before = home.getSettingsFile().loadFileAsString();

    ports.names = { "Midi Through Port-0", "TAMRIN MIDI 1" };
    openPanel();
    slider1().setValue (8.0, juce::sendNotificationSync);
    click (btnSplit());
    slider1().setValue (9.0, juce::sendNotificationSync);
    slider2().setValue (10.0, juce::sendNotificationSync);
    EXPECT_EQ (home.getSettingsFile().loadFileAsString(), before) << "written while the program runs";

    panel = nullptr;
    EXPECT_EQ (home.getSettingsFile().loadFileAsString(), before) << "written when the window closed";

    closePanel();
    EXPECT_EQ (toString (home.getSettingsFile().loadFileAsString()),
               toString (settingsXml ({ { "VolumeMix", "8" }, { "VolumeCh1", "9" }, { "VolumeCh2", "10" }, { "StereoMode", "0" } })));
}
