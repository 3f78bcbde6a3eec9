// The bridge with another program's widgets, the framework's own: a reader's
// requests on the accessibility bus against what the widgets then show.

#include <juce_core/juce_core.h>

#if JUCE_LINUX

#include "GalleryWidgets.h"
#include "linux/accessibility/AccessibilityBridge.h"
#include "linux/accessibility/tests/DesktopAccessibility.h"
#include "testing/HeadlessWindow.h"
#include "testing/PrivateSessionBus.h"

#include <gtest/gtest.h>

namespace
{
class GalleryOnTheBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (daemon.getAddress().isNotEmpty()) << "no dbus-daemon";
        desktop = std::make_unique<DesktopAccessibility> (daemon.getAddress());
        ASSERT_TRUE (desktop->isConnected());
        desktop->startLauncher (true);

        window = std::make_unique<HeadlessWindow> (widgets, HeadlessWindow::Accessibility::on);
        window->setName ("Widget Gallery");
        window->activate();

        bridge = std::make_unique<AccessibilityBridge> ("Widget Gallery");
        ASSERT_TRUE (desktop->waitFor ([this]
                                       { return bridge->isEmbedded(); }))
            << "the gallery did not join the registry";
    }

    void TearDown() override
    {
        bridge = nullptr;
        window = nullptr;
        desktop = nullptr;
    }

    DesktopAccessibility::Answer ask (const std::string& object, const std::string& request)
    {
        auto path = desktop->find (object);
        EXPECT_FALSE (path.empty()) << "no " << object << " in the tree";
        return desktop->ask (path, request);
    }

    PrivateSessionBus daemon;
    std::unique_ptr<DesktopAccessibility> desktop;
    GalleryWidgets widgets;
    std::unique_ptr<HeadlessWindow> window;
    std::unique_ptr<AccessibilityBridge> bridge;
};

struct ReadCase
{
    const char* name;
    const char* object;
    const char* request;
    const char* answer;
};

void PrintTo (const ReadCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const ReadCase readCases[] = {
    { "ASliderIsLabelledByItsAttachedLabel", "slider 'Volume'", "call Accessible.GetRelationSet", "[(2 [label 'Volume'])]" },
    { "TheAttachedLabelLabelsItsSlider",    "label 'Volume'", "call Accessible.GetRelationSet", "[(1 [slider 'Volume'])]" },
    { "TheRadioPairAreMembersOfOneGroup",   "radio button 'Large'", "call Accessible.GetRelationSet", "[(5 [radio button 'Small', radio button 'Large'])]" },
    { "AnEditorsTextIsWhatItHolds",         "entry 'Notes'", "call Text.GetText ii 0 -1", "Editable" },
    { "AComboBoxsTextIsItsChoice",          "combo box 'Green'", "call Text.GetText ii 0 -1", "Green" },
    { "AListHasItsRows",                    "list 'Fruit'", "get Accessible.ChildCount", "3" },
};
// clang-format on

class GalleryReadTest : public GalleryOnTheBridgeTest
    , public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P (GalleryReadTest, AnswersAsTheWidgetShows)
{
    auto answer = ask (GetParam().object, GetParam().request);
    EXPECT_EQ (answer.error, "");
    EXPECT_EQ (answer.value, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P (Gallery, GalleryReadTest, ::testing::ValuesIn (readCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (GalleryOnTheBridgeTest, AReaderSetsTheSlidersValue)
{
    auto answer = ask ("slider 'Volume'", "set Value.CurrentValue d 7");
    EXPECT_EQ (answer.error, "");
    EXPECT_TRUE (desktop->waitFor ([this]
                                   { return widgets.volume.getValue() == 7.0; }))
        << widgets.volume.getValue();
}

TEST_F (GalleryOnTheBridgeTest, AReadersClickChecksTheOtherRadioButton)
{
    auto answer = ask ("radio button 'Large'", "call Action.DoAction i 0");
    EXPECT_EQ (answer.error, "");
    EXPECT_TRUE (desktop->waitFor ([this]
                                   { return widgets.large.getToggleState() && ! widgets.small.getToggleState(); }));
}

TEST_F (GalleryOnTheBridgeTest, AReadOnlyEditorRefusesText)
{
    auto answer = ask ("label 'Summary'", "call EditableText.SetTextContents s Changed");
    EXPECT_NE (answer.error, "");
    EXPECT_EQ (widgets.summary.getText(), "Read only");
}
} // namespace

#endif
