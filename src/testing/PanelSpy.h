#pragma once

#include "testing/PanelHarness.h"

#include <functional>
#include <string>
#include <vector>

/** Listens to the panel's widgets beside the panel itself, so that every
    listener call the framework makes is written down as it happens:
    "buttonClicked btnSplit", "sliderValueChanged Slider1 4", "comboBoxChanged 2"
    (the selected id that the call sees), "labelTextChanged Sensitivity Ch1 (dB)",
    and the amplifier's link taking a connection into effect:
    "amplifierConnectionChanged 2" (the chosen item's id).
*/
class ListenerSpy final : public juce::Button::Listener
    , public juce::Slider::Listener
    , public juce::ComboBox::Listener
    , public juce::Label::Listener
    , public AmplifierLink::Listener
{
public:
    ListenerSpy() = default;

    ~ListenerSpy() override
    {
        for (auto& detach : detachers)
            detach();
    }

    void watch (juce::Button& b) { attach (b); }
    void watch (juce::Slider& s) { attach (s); }
    void watch (juce::ComboBox& c) { attach (c); }
    void watch (juce::Label& l) { attach (l); }

    // The fixture deletes the link in its TearDown, before the spy goes.
    void watch (AmplifierLink& l)
    {
        l.addListener (this);
        link = &l;
    }

    /** The calls heard since the last take. */
    std::vector<std::string> take() { return std::exchange (calls, {}); }

    void buttonClicked (juce::Button* b) override { calls.push_back ("buttonClicked " + b->getName().toStdString()); }

    void sliderValueChanged (juce::Slider* s) override
    {
        calls.push_back ("sliderValueChanged " + s->getName().toStdString() + " " + std::to_string ((int) s->getValue()));
    }

    void comboBoxChanged (juce::ComboBox* c) override { calls.push_back ("comboBoxChanged " + std::to_string (c->getSelectedId())); }

    void labelTextChanged (juce::Label* l) override { calls.push_back ("labelTextChanged " + l->getName().toStdString()); }

    void amplifierConnectionChanged() override { calls.push_back ("amplifierConnectionChanged " + std::to_string (link->getSelectedPort() + 1)); }

    std::vector<std::string> calls;

private:
    std::vector<std::function<void()>> detachers;
    AmplifierLink* link = nullptr;

    // The widget may die first (the panel goes in TearDown), hence the safe pointer.
    template<typename WidgetType>
    void attach (WidgetType& w)
    {
        w.addListener (this);
        detachers.push_back ([this, safe = juce::Component::SafePointer<WidgetType> (&w)]
                             {
                                 if (safe != nullptr)
                                     safe->removeListener (this); });
    }

    JUCE_DECLARE_NON_COPYABLE (ListenerSpy)
};

/** The panel fixture with a spy on the widgets that route, and a settings file to start from. */
class WatchedPanelTest : public PanelTest
{
protected:
    ListenerSpy heard;

    /** The spy hears the device list, the mode buttons, the sliders, the first
        slider's caption and the amplifier's link.
    */
    void watchWidgets()
    {
        heard.watch (*link);
        heard.watch (cbDeviceSelect());
        heard.watch (btnStereo());
        heard.watch (btnSplit());
        heard.watch (slider1());
        heard.watch (slider2());
        heard.watch (lblSlider1());
    }

    /** The user settings file as the framework writes it, with these values. */
    void storeSettings (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n");

        for (auto& [name, value] : values)
            xml << "  <VALUE name=\"" << name << "\" val=\"" << value << "\"/>\n";

        home.writeSettings (xml + "</PROPERTIES>\n");
    }

    /** The user settings file holding this routing. */
    void storeRouting (const Routing& stored)
    {
        storeSettings ({ { "StereoMode", stored.stereoMode ? "1" : "0" },
                         { "VolumeMix", juce::String (stored.volumeMix).toRawUTF8() },
                         { "VolumeCh1", juce::String (stored.volumeChannel1).toRawUTF8() },
                         { "VolumeCh2", juce::String (stored.volumeChannel2).toRawUTF8() } });
    }

    /** The ports the system lists: the sequencer's own, and the amplifier's stand-in where it is plugged in. */
    void listPorts (bool amplifier)
    {
        ports.names = amplifier ? juce::StringArray ("Midi Through Port-0", "TAMRIN Sim") : juce::StringArray ("Midi Through Port-0");
    }

    /** The device list holds these ports in order, each item naming its port,
        the ids counted from 1 (a fatal failure where the count differs).
    */
    void expectListed (const PortNames& names)
    {
        auto& list = cbDeviceSelect();
        ASSERT_EQ ((size_t) list.getNumItems(), names.size());

        for (int i = 0; i < (int) names.size(); ++i)
        {
            EXPECT_EQ (list.getItemId (i), i + 1);
            EXPECT_EQ (list.getItemText (i), names[(size_t) i]);
        }
    }

    /** The six routing widgets that are visible, by component name, in the panel's order. */
    std::vector<std::string> visibleRoutingWidgets()
    {
        std::vector<std::string> visible;

        for (juce::Component* c : { (juce::Component*) &btnStereo(),
                                    (juce::Component*) &btnSplit(),
                                    (juce::Component*) &lblSlider1(),
                                    (juce::Component*) &slider1(),
                                    (juce::Component*) &lblSlider2(),
                                    (juce::Component*) &slider2() })
            if (c->isVisible())
                visible.push_back (c->getName().toStdString());

        return visible;
    }

    /** What the window shows of the routing: the mode button that is on, and
        the sliders' values where they show ("Split 3 5", "Stereo Mix hidden").
    */
    std::string shown()
    {
        std::string text = btnStereo().getToggleState() ? "Stereo Mix" : "Split";

        if (! slider1().isVisible())
            return text + " hidden";

        text += " " + std::to_string ((int) slider1().getValue());

        if (slider2().isVisible())
            text += " " + std::to_string ((int) slider2().getValue());

        return text;
    }

    /** Only the port openings, in order. */
    Events openings() const
    {
        Events result;

        for (auto& e : ports.events)
            if (e.rfind ("open ", 0) == 0)
                result.push_back (e);

        return result;
    }
};

/** The Stereo Mix set with every level at 0, as it reaches a newly opened port. */
inline const Events stereoMixAtZero { "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 00" };

/** The Split set with channel 1 at 3 and channel 2 at 5. */
inline const Events splitAt3And5 { "B0 63 01", "B0 62 08", "B0 06 01", "B0 63 01", "B0 62 0A", "B0 06 03", "B0 63 01", "B0 62 0B", "B0 06 05" };

inline Events concat (Events first, const Events& second)
{
    first.insert (first.end(), second.begin(), second.end());
    return first;
}

/** The widget groups of the three display states. */
inline const std::vector<std::string> noRoutingWidgets {};
inline const std::vector<std::string> stereoMixWidgets { "btnStereo", "btnSplit", "Sensitivity Ch1 (dB)", "Slider1" };
inline const std::vector<std::string> splitWidgets { "btnStereo", "btnSplit", "Sensitivity Ch1 (dB)", "Slider1", "Sensitivity Ch2 (dB)", "Slider2" };
