#include "TamrinVersion.h"
#include "testing/PanelHarness.h"

namespace
{
struct StartCase
{
    const char* situation;
    std::vector<const char*> ports;
    bool messageLoopRan;
    std::vector<std::string> visible;
};

const std::vector<std::string> withoutPortSelected { "Device Select", "AmpSelect", "Infobox", "Version", "Refresh" };

// clang-format off
    const std::vector<StartCase> startCases {
        { "no ports at all",                          {},                                               true,  withoutPortSelected },
        { "ports, none of them the amplifier's",      { "Midi Through Port-0", "USB Keyboard MIDI 1" }, true,  withoutPortSelected },
        { "the amplifier's port, before the message loop has delivered its selection",
                                                      { "Midi Through Port-0", "TAMRIN MIDI 1" },       false, withoutPortSelected },
        { "the amplifier's port, once its selection is delivered (Stereo Mix stored)",
                                                      { "Midi Through Port-0", "TAMRIN MIDI 1" },       true,
          { "btnStereo", "btnSplit", "Slider1", "Sensitivity Ch1 (dB)", "Device Select", "AmpSelect", "Infobox", "Version", "Refresh" } },
    };
// clang-format on
} // namespace

// Until a port is selected there is nothing to route: the mode buttons, the sliders
// and their captions stay hidden; the device row, the information and the version show.
TEST_F (PanelTest, ShowsOnlyTheDeviceRowAndInformationUntilAPortIsSelected)
{
    for (auto& start : startCases)
    {
        SCOPED_TRACE (start.situation);
        ports.names.clear();

        for (auto* name : start.ports)
            ports.names.add (name);

        buildPanel();

        if (start.messageLoopRan)
            deliverPendingMessages();

        std::vector<std::string> visible;

        for (auto* child : panel->getChildren())
            if (child->isVisible())
                visible.push_back (child->getName().toStdString());

        EXPECT_EQ (visible, start.visible) << "the visible widgets, in creation order";
        closePanel();
    }
}

// The project's version, from the moment the panel is built: no placeholder reaches the screen.
TEST_F (PanelTest, VersionReadsTheProjectsVersionAsSoonAsThePanelIsBuilt)
{
    buildPanel();
    EXPECT_EQ (widget<juce::Label> (*panel, "Version").getText(), juce::String ("V") + tamrinVersion);
}
