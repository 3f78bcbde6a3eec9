/*
 * Puts the panel through a random but repeatable sequence of clicks, slider moves, selections and
 * port changes, and checks after each event that widgets, stored values and the amplifier agree.
 * Each step picks an event that is possible at that moment, performs it and lets the queued
 * messages arrive. The traffic at the ports is then fed to AmplifierModel, which rebuilds the
 * amplifier's state from the bytes alone. The run stops at the first event that breaks a rule and
 * reports it with the events before it. At the end the panel is closed and its values are compared
 * with the settings file.
 */
#include "settings/StoreOptions.h"
#include "testing/PanelHarness.h"

#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <optional>

// A long, seeded run of user actions and port changes through the real widgets
// and the MIDI seam, checking after every event what must always hold. The
// system announces a port change at once or only after other events, so that
// choices from a list that is no longer the system's are made too.
//
// Replay a run, or make it longer, with the environment variables
// TAMRIN_RANDOM_SEED=<seed> and TAMRIN_RANDOM_EVENTS=<count>:
//     tamrin_tests --gtest_filter='RandomEvents*'

namespace
{
// The fallback is a constant, so that a run without the variable repeats the same events. Text
// that is not a number is read as seed 0.
juce::int64 seedFromEnvironment()
{
    if (auto* text = std::getenv ("TAMRIN_RANDOM_SEED"))
        return juce::String (text).getLargeIntValue();

    return 20240611;
}

// At least one event is run, even if the variable holds 0, a negative number or no number at all.
int eventCountFromEnvironment()
{
    if (auto* text = std::getenv ("TAMRIN_RANDOM_EVENTS"))
        return juce::jmax (1, juce::String (text).getIntValue());

    return 5000;
}

/** The amplifier at the other end of the port, as far as the bytes tell:
        the NRPN number it has selected and every parameter written since the
        port was opened. Complains about any message the panel must never send.
    */
class AmplifierModel
{
public:
    /** A newly opened port is a new connection: nothing is known yet. */
    void connect()
    {
        connected = true;
        // Whatever number was chosen on an earlier connection no longer counts, so the panel has
        // to choose one before it writes a value. Clearing the parameters makes checkInvariants()
        // notice any value the panel does not send again after opening.
        expectNumberFirst = true;
        awaitingLsb = false;
        msb.reset();
        lsb.reset();
        parameters.clear();
    }

    // The parameters stay in place until the next connect(), so a reader has to ask isConnected()
    // first.
    void disconnect() { connected = false; }

    bool isConnected() const { return connected; }

    // An empty result means that the parameter was never written on this connection, which is not
    // the same as a written 0.
    std::optional<int> parameter (int numberMsb, int numberLsb) const
    {
        auto found = parameters.find ({ numberMsb, numberLsb });

        if (found == parameters.end())
            return {};

        return found->second;
    }

    /** Takes one message as the recording ports write it ("B0 63 01");
            returns what is wrong with it, or nothing.
        */
    std::optional<std::string> receive (const std::string& hex)
    {
        // A complete write takes three messages: "B0 63 01" and "B0 62 08" choose number 1/8, then
        // "B0 06 01" stores 1 under it. The checks run from the general to the particular, and
        // each returns at once, so a rejected message never changes the chosen number or the
        // parameters.
        auto tokens = juce::StringArray::fromTokens (juce::String (hex), " ", "");

        if (! connected)
            return "message without an open port: " + hex;

        if (tokens.size() != 3)
            return "not a 3-byte message: " + hex;

        int bytes[3];

        for (int i = 0; i < 3; ++i)
            bytes[i] = tokens[i].getHexValue32();

        if (bytes[0] != 0xb0)
            return "not a Control Change on channel 1: " + hex;

        if (bytes[2] >= 0x80)
            return "data byte not below 0x80: " + hex;

        auto controller = bytes[1];
        auto data = bytes[2];

        if (controller != 0x63 && controller != 0x62 && controller != 0x06)
            return "controller other than 63, 62 or 06: " + hex;

        if (expectNumberFirst && controller != 0x63)
            return "first message on a newly opened port is not CC 99: " + hex;

        expectNumberFirst = false;

        // The two sides must agree: CC 98 is due exactly when CC 99 came just before. Waiting for
        // it and getting CC 6 is wrong, and so is getting CC 98 without waiting.
        if (awaitingLsb != (controller == 0x62))
            return awaitingLsb ? "CC 99 not followed by CC 98: " + hex
                               : "CC 98 without CC 99 right before it: " + hex;

        if (controller == 0x63)
        {
            msb = data;
            // The old low half belonged to the previous number, and together with the new high
            // half it would name a parameter nobody chose.
            lsb.reset();
            awaitingLsb = true;
        }
        else if (controller == 0x62)
        {
            lsb = data;
            awaitingLsb = false;
        }
        else
        {
            if (! msb.has_value() || ! lsb.has_value())
                return "CC 6 before a parameter number was chosen: " + hex;

            // The number stays chosen after the write, so further CC 6 messages may follow and
            // each replaces the value before it.
            parameters[{ *msb, *lsb }] = data;
        }

        return {};
    }

private:
    bool connected = false;
    // True from the opening of a port until its first CC 99.
    bool expectNumberFirst = false;
    bool awaitingLsb = false;
    // The two halves of the chosen parameter number, empty until they have been received on this
    // connection.
    std::optional<int> msb, lsb;
    std::map<std::pair<int, int>, int> parameters;
};

// Ports that come and go; three of them carry the amplifier's name fragment in some letter case.
const char* const portPool[] = {
    "Midi Through:Midi Through Port-0 14:0",
    "TAMRIN:TAMRIN MIDI 1 20:0",
    "USB Keys:USB Keys MIDI 1 24:0",
    "Vantrel tamrin amp 28:0",
    "Synth:Synth Out 32:0",
    "MyTamrinRig 36:0",
};
} // namespace

// Holds the state of one run: the random source, the model at the far end of the port, the latest
// events for the failure text and the counters for the summary. Events change the panel and the
// ports, and only checkInvariants() brings the model up to date with them.
class RandomEventsTest : public PanelTest
{
protected:
    // The only source of chance in the run. Each draw moves it on, so adding, removing or
    // reordering a draw turns the same seed into a different run.
    juce::Random random;
    AmplifierModel amplifier;
    std::deque<std::string> recentEvents;
    int messagesDecoded = 0;
    int portOpenings = 0;
    int announcements = 0;
    // True while the port list has changed and the system has not said so. The panel may show an
    // outdated list during that time, and the checks that compare the two are suspended.
    bool changesUnannounced = false;
    juce::String openPort;

    /** Delivers everything queued, and what that delivery queues in turn: a message
        posted now arrives after all that is already waiting, and three rounds cover
        a click that refreshes the list followed by the list's own notification.
        (The fixture's click() waits a fixed 30 ms, too slow for thousands of events.)
    */
    static void settle() { deliverQueuedMessages (3); }

    void press (juce::Button& button)
    {
        // triggerClick() only posts the click, so it takes effect during settle() and not before.
        button.triggerClick();
        settle();
    }

    void writeRandomSettings()
    {
        // Each level is drawn from 0 to 10, as the bound of nextInt() is excluded. The file has to
        // be written before the panel is opened, so that the panel starts from stored values
        // instead of its defaults.
        auto mode = random.nextBool();
        home.writeSettings (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n") + "  <VALUE name=\"VolumeMix\" val=\"" + juce::String (random.nextInt (11)) + "\"/>\n" + "  <VALUE name=\"VolumeCh1\" val=\"" + juce::String (random.nextInt (11)) + "\"/>\n" + "  <VALUE name=\"VolumeCh2\" val=\"" + juce::String (random.nextInt (11)) + "\"/>\n" + "  <VALUE name=\"StereoMode\" val=\"" + (mode ? "1" : "0") + "\"/>\n" + "</PROPERTIES>\n");
    }

    juce::StringArray absentPorts() const
    {
        juce::StringArray absent;

        for (auto* name : portPool)
            if (! ports.names.contains (name))
                absent.add (name);

        return absent;
    }

    // The list must not be empty, because nextInt() needs a bound above 0. The conditions in
    // performRandomEvent() see to that by offering an event only when there is something to choose
    // from.
    juce::String randomElement (const juce::StringArray& names) { return names[random.nextInt (names.size())]; }

    double randomSliderValue()
    {
        // Mostly whole levels; sometimes what a user might type into the text box.
        if (random.nextInt (4) == 0)
            return random.nextDouble() * 16.0 - 3.0;

        return (double) random.nextInt (11);
    }

    /** Performs one event chosen at random among those a user or the system can cause now. */
    std::string performRandomEvent()
    {
        enum Kind
        {
            clickStereo,
            clickSplit,
            clickRefresh,
            moveSlider1,
            moveSlider2,
            chooseItem,
            portAppears,
            portVanishes,
            portReplugged,
            systemAnnounces,
            portStartsRefusing,
            portStopsRefusing
        };

        // Each candidate has a weight, and its chance is that weight divided by the sum of all
        // those offered. Refresh can be clicked at any time, so the list is never empty and the
        // sum is at least 8.
        std::vector<std::pair<Kind, int>> candidates { { clickRefresh, 8 } };

        // Hidden controls are left out, because a user could not reach them.
        if (btnStereo().isVisible())
            candidates.insert (candidates.end(), { { clickStereo, 12 }, { clickSplit, 12 } });

        if (slider1().isVisible())
            candidates.push_back ({ moveSlider1, 18 });

        if (slider2().isVisible())
            candidates.push_back ({ moveSlider2, 12 });

        if (cbDeviceSelect().getNumItems() > 0)
            candidates.push_back ({ chooseItem, 10 });

        if (! absentPorts().isEmpty())
            candidates.push_back ({ portAppears, 6 });

        if (! ports.names.isEmpty())
            candidates.insert (candidates.end(), { { portVanishes, 5 }, { portReplugged, 3 } });

        if (changesUnannounced)
            candidates.push_back ({ systemAnnounces, 6 });

        // A port that vanishes keeps its place in the refusing list, so that list can name ports
        // that are absent. If it is shorter than the list of present ports, at least one present
        // port must still be accepting, and the choice further down has something to pick.
        if (ports.refusing.size() < ports.names.size())
            candidates.push_back ({ portStartsRefusing, 3 });

        if (! ports.refusing.isEmpty())
            candidates.push_back ({ portStopsRefusing, 3 });

        auto total = 0;

        for (auto& c : candidates)
            total += c.second;

        // Walks the list and subtracts each weight until the rest falls within one. With Refresh
        // at 8 followed by Stereo Mix at 12, a pick of 15 is past the first, leaves 7 and selects
        // Stereo Mix.
        auto pick = random.nextInt (total);
        auto kind = candidates.back().first;

        for (auto& c : candidates)
        {
            if (pick < c.second)
            {
                kind = c.first;
                break;
            }

            pick -= c.second;
        }

        switch (kind)
        {
            case clickStereo:
                press (btnStereo());
                return "click Stereo Mix";

            case clickSplit:
                press (btnSplit());
                return "click Split";

            case clickRefresh:
                press (btnRefresh());
                return "click Refresh (ports: " + ports.names.joinIntoString (", ").toStdString() + ")";

            case moveSlider1:
            case moveSlider2:
            {
                auto& moved = kind == moveSlider1 ? slider1() : slider2();
                auto value = randomSliderValue();
                // The synchronous notification runs the panel's reaction before setValue()
                // returns; settle() then delivers what that reaction has posted.
                moved.setValue (value, juce::sendNotificationSync);
                settle();
                return std::string (kind == moveSlider1 ? "slider1" : "slider2") + " to " + juce::String (value, 2).toStdString();
            }

            case chooseItem:
            {
                // Relies on item ids running from 1 to the number of items, since 0 stands for no
                // selection. The item may name a port that has already vanished while its change
                // is unannounced.
                auto id = 1 + random.nextInt (cbDeviceSelect().getNumItems());
                cbDeviceSelect().setSelectedId (id, juce::sendNotificationAsync);
                settle();
                return "choose item " + std::to_string (id);
            }

            case portAppears:
            {
                auto name = randomElement (absentPorts());
                // The added 1 allows the end of the list as a position. A port can thus turn up
                // before the selected one and shift its place in the list.
                ports.names.insert (random.nextInt (ports.names.size() + 1), name);
                return "port appears: " + name.toStdString() + portChanged();
            }

            case portVanishes:
            {
                auto name = randomElement (ports.names);
                // Only the name list changes here, so a port that was refusing still refuses when
                // it appears again later.
                ports.names.removeString (name);
                return "port vanishes: " + name.toStdString() + portChanged();
            }

            case portReplugged:
            {
                auto name = randomElement (ports.names);
                ports.replug (name);
                return "port vanishes and comes back: " + name.toStdString() + portChanged();
            }

            case systemAnnounces:
                announce();
                return "the system announces its changes";

            case portStartsRefusing:
            {
                juce::StringArray accepting;

                for (auto& name : ports.names)
                    if (! ports.refusing.contains (name))
                        accepting.add (name);

                auto name = randomElement (accepting);
                ports.refusing.add (name);
                return "port refuses to open: " + name.toStdString();
            }

            case portStopsRefusing:
            {
                auto name = randomElement (ports.refusing);
                ports.refusing.removeString (name);
                return "port opens again: " + name.toStdString();
            }
        }

        return {};
    }

    /** The system announces the change at once, or after some other events. */
    std::string portChanged()
    {
        // Must be called after the port list has changed, since an announcement made earlier would
        // deliver the old state. Leaving the change unannounced also lets several changes pile up
        // before the panel hears of them.
        if (random.nextBool())
        {
            changesUnannounced = true;
            return " (not announced yet)";
        }

        announce();
        return "";
    }

    void announce()
    {
        // One announcement covers all changes made so far, including those held back by earlier
        // events, so the flag can be cleared whatever had piled up. It is also delivered right
        // here, so the panel has been told before the invariants are checked.
        ports.announce();
        ports.deliverAnnouncement();
        changesUnannounced = false;
        ++announcements;
    }

    /** Feeds what happened at the ports to the amplifier model; collects what must never happen. */
    void decodePortTraffic (std::vector<std::string>& violations)
    {
        // The entries are plain text in the order in which they happened: "open " or "close " with
        // a name, and anything else is a message in hex. That order matters, because the model
        // judges a message by what came before it.
        for (auto& e : ports.takeEvents())
        {
            if (e.rfind ("open ", 0) == 0)
            {
                if (amplifier.isConnected())
                    violations.push_back ("a port opened while another was open: " + e);

                // Connects the model even after the complaint above, so that the messages which
                // follow are judged against the new port.
                amplifier.connect();
                openPort = e.substr (5);
                ++portOpenings;

                if (openPort != cbDeviceSelect().getText())
                    violations.push_back ("opened a port the selected item does not name: " + e + ", item \"" + cbDeviceSelect().getText().toStdString() + "\"");
            }
            else if (e.rfind ("close ", 0) == 0)
            {
                amplifier.disconnect();
                openPort = {};
            }
            else
            {
                ++messagesDecoded;

                if (auto problem = amplifier.receive (e))
                    violations.push_back (*problem);
            }
        }
    }

    /** Everything that must hold between events. */
    std::vector<std::string> checkInvariants()
    {
        std::vector<std::string> violations;
        auto fail = [&violations] (const juce::String& text)
        { violations.push_back (text.toStdString()); };

        // Comes first, because the comparison with the amplifier at the end needs the model to
        // have seen all the traffic of the last event.
        decodePortTraffic (violations);

        auto stereoOn = btnStereo().getToggleState();

        // Exactly one of the two mode buttons must be on, so equal states are wrong whether both
        // are on or both are off.
        if (stereoOn == btnSplit().getToggleState())
            fail ("mode buttons: Stereo Mix " + juce::String (stereoOn ? "on" : "off") + ", Split the same");

        struct Expected
        {
            juce::Component* widget;
            const char* name;
            bool visible;
        };

        auto selected = cbDeviceSelect().getSelectedId() != 0;
        // The second channel has its own slider only in split mode, and even then only while a
        // port is selected.
        auto split = selected && ! stereoOn;

        const Expected table[] = {
            { &btnStereo(), "btnStereo", selected },
            { &btnSplit(), "btnSplit", selected },
            { &slider1(), "slider1", selected },
            { &lblSlider1(), "lblSlider1", selected },
            { &slider2(), "slider2", split },
            { &lblSlider2(), "lblSlider2", split },
        };

        for (auto& row : table)
            if (row.widget->isVisible() != row.visible)
                fail (juce::String (row.name) + (row.visible ? " hidden, should be shown" : " shown, should be hidden"));

        if (selected)
        {
            auto caption = stereoOn ? "Sensitivity (dB)" : "Sensitivity Ch1 (dB)";

            if (lblSlider1().getText() != caption)
                fail ("caption of slider1 is \"" + lblSlider1().getText() + "\", should be \"" + caption + "\"");
        }

        // The sliders move in steps of 1, so the conversion to int loses nothing.
        auto shown1 = (int) slider1().getValue();
        auto shown2 = (int) slider2().getValue();
        auto p = probe();

        if (p.stereoMode() != stereoOn)
            fail ("stored mode differs from the mode buttons");

        // Which stored level belongs to slider1 depends on the mode: the mix level in stereo,
        // channel 1 in split. The levels of the other mode are not shown anywhere and are not
        // compared, nor is any level while nothing is selected.
        if (selected)
        {
            if (stereoOn && p.volumeMix() != shown1)
                fail ("mix level " + juce::String (p.volumeMix()) + ", slider1 shows " + juce::String (shown1));

            if (! stereoOn && (p.volumeChannel1() != shown1 || p.volumeChannel2() != shown2))
                fail ("channel levels " + juce::String (p.volumeChannel1()) + "/" + juce::String (p.volumeChannel2()) + ", sliders show " + juce::String (shown1) + "/" + juce::String (shown2));
        }

        // The reverse is allowed: a port that refuses to open can be selected without being open.
        if (p.portOpen() && ! selected)
            fail ("a port is open with nothing selected in the list");

        // Compares the panel's own view with the count at the seam, so a port that was left open
        // when another took its place is noticed.
        if (ports.openPorts != (p.portOpen() ? 1 : 0))
            fail (juce::String (ports.openPorts) + " ports open at the seam, panel holds " + (p.portOpen() ? "one" : "none"));

        // Once the system has told its changes, the panel shows its list and reaches no port that is gone.
        if (! changesUnannounced)
        {
            auto& list = cbDeviceSelect();
            juce::StringArray listed;

            for (int i = 0; i < list.getNumItems(); ++i)
                listed.add (list.getItemText (i));

            // The order counts as well as the names.
            if (listed != ports.names)
                fail ("the list shows " + listed.joinIntoString (", ") + ", the system has " + ports.names.joinIntoString (", "));

            if (selected && ! ports.names.contains (list.getText()))
                fail ("\"" + list.getText() + "\" is selected but gone");

            // The name is matched in any letter case, so "Vantrel tamrin amp" counts. Whether the
            // port would open is not asked: even a refusing port has to be selected.
            if (! selected)
                for (auto& name : ports.names)
                    if (name.containsIgnoreCase ("TAMRIN"))
                        fail ("nothing selected while the amplifier's port \"" + name + "\" is there");
        }

        // A selected port that refused to open has received nothing, so there is no state at the
        // far end to compare.
        if (p.portOpen() && amplifier.isConnected())
        {
            auto expect = [&] (int lsb, int value, const char* what)
            {
                auto actual = amplifier.parameter (1, lsb);

                // An empty optional differs from every int, so a parameter that was never sent on
                // this connection fails in the same way as a wrong one and is reported as "unset".
                if (actual != value)
                    fail (juce::String ("amplifier's ") + what + " is " + (actual ? juce::String (*actual) : juce::String ("unset")) + ", panel shows " + juce::String (value));
            };

            // Parameters 1/8 to 1/11 hold the mode, the mix level and the two channel levels. In
            // stereo the mode must be 0 and only 1/9 has to match slider1; in split it must be 1,
            // with 1/10 and 1/11 matching the two sliders.
            expect (8, stereoOn ? 0 : 1, "routing mode");

            if (stereoOn)
            {
                expect (9, shown1, "mix sensitivity");
            }
            else
            {
                expect (10, shown1, "channel 1 sensitivity");
                expect (11, shown2, "channel 2 sensitivity");
            }
        }

        return violations;
    }

    // One event to a line, the oldest first, so the event that broke a rule comes last.
    std::string recentHistory() const
    {
        std::string text;

        for (auto& e : recentEvents)
            text += "\n    " + e;

        return text;
    }
};

TEST_F (RandomEventsTest, EveryEventLeavesPanelWidgetsAndAmplifierInAgreement)
{
    auto seed = seedFromEnvironment();
    auto numEvents = eventCountFromEnvironment();
    SCOPED_TRACE ("random seed " + std::to_string (seed) + " (replay with TAMRIN_RANDOM_SEED=" + std::to_string (seed) + ")");

    // Has to come before the first draw, or the settings and the ports would not follow from the
    // seed.
    random.setSeed (seed);
    writeRandomSettings();

    // Each port of the pool is present with even chance and goes to a random position, so the
    // panel may start with no port, with several that match the amplifier's name, or with all of
    // them.
    for (auto* name : portPool)
        if (random.nextBool())
            ports.names.insert (random.nextInt (ports.names.size() + 1), name);

    openPanel();
    settle();

    // The state after start-up is checked separately, so that an error there is not blamed on the
    // first event. The message is built only on failure, which is why front() is not called on an
    // empty list.
    auto violations = checkInvariants();
    ASSERT_TRUE (violations.empty()) << "after start-up: " << violations.front();

    auto eventsRun = 0;

    for (int i = 1; i <= numEvents; ++i)
    {
        auto description = "#" + std::to_string (i) + " " + performRandomEvent();
        recentEvents.push_back (description);

        // Twelve events are kept for the report; the seed is enough to replay everything before
        // them.
        if (recentEvents.size() > 12)
            recentEvents.pop_front();

        eventsRun = i;
        violations = checkInvariants();

        // Stops at the first event that breaks a rule, since later complaints would mostly be its
        // consequences and would push it out of the history.
        if (! violations.empty())
            break;
    }

    for (auto& v : violations)
        ADD_FAILURE() << "after event " << recentEvents.back() << ": " << v << "\n  the last events:" << recentHistory();

    std::cout << "[ random   ] seed " << seed << ": " << eventsRun << " events, " << messagesDecoded << " messages decoded, "
              << portOpenings << " port openings, " << announcements << " announcements, " << violations.size() << " invariant violations" << std::endl;

    // What the panel held at the end is what the next run starts with.
    auto p = probe();
    // The values are copied before the panel is closed, as they cannot be asked of it afterwards.
    auto held = std::make_tuple (p.volumeMix(), p.volumeChannel1(), p.volumeChannel2(), p.stereoMode());
    closePanel();

    juce::ApplicationProperties reopened;
    // Opens the store with the same options in a new object, so that the values come from the file
    // and not from memory the panel used.
    reopened.setStorageParameters (makeStoreOptions());
    auto* settings = reopened.getUserSettings();
    // A missing level reads as 0 and a missing mode as stereo, so an absent entry is noticed only
    // if the panel held something else.
    auto saved = std::make_tuple (settings->getIntValue ("VolumeMix"), settings->getIntValue ("VolumeCh1"), settings->getIntValue ("VolumeCh2"), settings->getBoolValue ("StereoMode", true));

    EXPECT_EQ (saved, held) << "the settings file after the run holds other values than the panel had";
}
