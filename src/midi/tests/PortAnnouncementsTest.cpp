// What a listener of the ports hears: one call for a burst of changes, and
// none when the list of outputs is as it was last handed out.

#include "testing/RecordingMidiPorts.h"

#include <gtest/gtest.h>

namespace
{
struct CountingListener final : public MidiPorts::Listener
{
    void midiPortsChanged() override { ++calls; }
    int calls = 0;
};

class PortAnnouncementsTest : public ::testing::Test
{
protected:
    PortAnnouncementsTest()
    {
        ports.names = { "Synth A", "TAMRIN" };
        ports.getOutputs();
        ports.addListener (&listener);
    }

    ~PortAnnouncementsTest() override { ports.removeListener (&listener); }

    RecordingMidiPorts ports;
    CountingListener listener;
};
} // namespace

TEST_F (PortAnnouncementsTest, ABurstIsHeardOnceAndTheNextBurstAgain)
{
    ports.names.add ("Synth B");
    ports.announce();
    ports.names.remove (0);
    ports.announce();
    ports.replug ("TAMRIN");
    ports.announce();
    ports.deliverAnnouncement();

    EXPECT_EQ (listener.calls, 1);

    ports.getOutputs();
    ports.names.add ("Synth C");
    ports.announce();
    ports.deliverAnnouncement();

    EXPECT_EQ (listener.calls, 2);
}

TEST_F (PortAnnouncementsTest, AnAnnouncementThatLeavesTheOutputsAsTheyWereIsNotHeard)
{
    ports.announce();
    ports.deliverAnnouncement();

    // Gone and back under the same name and place is another port all the same.
    ports.names.add ("Synth B");
    ports.announce();
    ports.names.removeString ("Synth B");
    ports.deliverAnnouncement();

    EXPECT_EQ (listener.calls, 0);

    ports.replug ("Synth A");
    ports.announce();
    ports.deliverAnnouncement();

    EXPECT_EQ (listener.calls, 1);
}

TEST_F (PortAnnouncementsTest, AListenerThatLeftHearsNothing)
{
    ports.removeListener (&listener);
    ports.names.clear();
    ports.announce();
    ports.deliverAnnouncement();

    EXPECT_EQ (listener.calls, 0);
}
