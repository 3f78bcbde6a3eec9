#pragma once

#include "testing/RecordingMidiPorts.h"
#include "panel/ConfigPanel.h"
#include "panel/PanelLookAndFeel.h"
#include "settings/StoredRouting.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

/** What the amplifier's link holds behind the panel, for what the widgets cannot show. */
class ConfigPanelProbe
{
public:
    explicit ConfigPanelProbe (const AmplifierLink& l)
        : link (l)
    {
    }

    bool stereoMode() const { return link.getRouting().stereoMode; }
    int volumeMix() const { return link.getRouting().volumeMix; }
    int volumeChannel1() const { return link.getRouting().volumeChannel1; }
    int volumeChannel2() const { return link.getRouting().volumeChannel2; }
    bool portOpen() const { return link.isPortOpen(); }

private:
    const AmplifierLink& link;
};

/** Runs the message loop long enough to deliver what is pending (the device
    list's asynchronous notification, a button's click message).
*/
inline void deliverPendingMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** One of the panel's widgets, found by its component name. */
template<typename WidgetType>
WidgetType& widget (juce::Component& panel, const juce::String& componentName)
{
    for (auto* child : panel.getChildren())
        if (child->getName() == componentName)
            if (auto* w = dynamic_cast<WidgetType*> (child))
                return *w;

    throw std::runtime_error ("no widget named " + componentName.toStdString());
}

/** A panel as the application builds it: a settings store on real files in a
    temporary HOME, the amplifier's link read from it, and ports that record
    every byte.
*/
class PanelTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    RecordingMidiPorts ports;
    std::unique_ptr<StoredRouting> store;
    std::unique_ptr<AmplifierLink> link;
    std::unique_ptr<ConfigPanel> panel;

    /** Builds the panel only: the connection to the amplifier is still pending. */
    ConfigPanel& buildPanel()
    {
        store = std::make_unique<StoredRouting>();
        store->open();
        link = std::make_unique<AmplifierLink> (ports, store->read());
        panel = std::make_unique<ConfigPanel> (*link);
        link->followPorts();
        return *panel;
    }

    /** Builds the panel and lets the message loop deliver the device list's notification. */
    ConfigPanel& openPanel()
    {
        buildPanel();
        deliverPendingMessages();
        return *panel;
    }

    /** Deletes the panel and the link, writes the link's values into the
        store, saves it and deletes it, as the application does at an orderly
        quit; the save's result.
    */
    juce::Result closePanel()
    {
        panel = nullptr;

        auto saved = juce::Result::ok();

        if (link != nullptr)
        {
            auto routing = link->getRouting();
            link = nullptr;
            saved = store->write (routing);
        }

        store = nullptr;
        return saved;
    }

    void TearDown() override { closePanel(); }

    ConfigPanelProbe probe() { return ConfigPanelProbe (*link); }

    juce::TextButton& btnStereo() { return widget<juce::TextButton> (*panel, "btnStereo"); }
    juce::TextButton& btnSplit() { return widget<juce::TextButton> (*panel, "btnSplit"); }
    juce::TextButton& btnRefresh() { return widget<juce::TextButton> (*panel, "Refresh"); }
    juce::Slider& slider1() { return widget<juce::Slider> (*panel, "Slider1"); }
    juce::Slider& slider2() { return widget<juce::Slider> (*panel, "Slider2"); }
    juce::Label& lblSlider1() { return widget<juce::Label> (*panel, "Sensitivity Ch1 (dB)"); }
    juce::Label& lblSlider2() { return widget<juce::Label> (*panel, "Sensitivity Ch2 (dB)"); }
    juce::ComboBox& cbDeviceSelect() { return widget<juce::ComboBox> (*panel, "Device Select"); }

    /** A click as the user makes it: through the framework's button handling, delivered by the message loop. */
    void click (juce::Button& button)
    {
        button.triggerClick();
        deliverPendingMessages();
    }

    /** The user picks an item in the device list's pop-up menu. */
    void choose (int itemId)
    {
        cbDeviceSelect().setSelectedId (itemId, juce::sendNotificationAsync);
        deliverPendingMessages();
    }
};
