// The panel following the amplifier as Windows tells of devices that come
// and go: WM_DEVICECHANGE to the watcher's window, as Windows sends it, then
// a new read of the ports.

#include "midi/DeviceChangesWindows.h"
#include "testing/PanelSpy.h"

#include <windows.h>

#include <dbt.h>

namespace
{
/** Counts the "ports changed" notices the ports hand out. */
struct NoticeCounter final : public MidiPorts::Listener
{
    void midiPortsChanged() override { ++notices; }
    int notices = 0;
};

class DeviceChangesTest : public WatchedPanelTest
{
protected:
    DeviceChanges deviceChanges { [this]
                                  { ports.announce(); } };
    NoticeCounter counter;

    void SetUp() override { ports.addListener (&counter); }
    void TearDown() override
    {
        ports.removeListener (&counter);
        WatchedPanelTest::TearDown();
    }

    HWND window() const { return (HWND) deviceChanges.getWindowHandle(); }

    /** Sends the notices as Windows does (sent, never posted: an interface's
        notice points at its description), then lets the message loop deliver
        what they announced.
    */
    void notify (std::initializer_list<WPARAM> events)
    {
        DEV_BROADCAST_DEVICEINTERFACE_W description = {};
        description.dbcc_size = sizeof (description);
        description.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;

        for (auto event : events)
            EXPECT_EQ (SendMessageW (window(), WM_DEVICECHANGE, event, event == DBT_DEVNODES_CHANGED ? 0 : (LPARAM) &description), TRUE);

        ports.deliverAnnouncement();
    }

    /** Posts a notice that carries no pointer, as a broadcast comes through
        the queue, and lets the message loop take it and deliver what it announced.
    */
    void post (WPARAM event)
    {
        ASSERT_TRUE (PostMessageW (window(), WM_DEVICECHANGE, event, 0));

        // Posted after the notice, so taken after it.
        bool taken = false;
        juce::MessageManager::callAsync ([&taken]
                                         { taken = true; });

        for (auto deadline = juce::Time::getMillisecondCounter() + 10000; ! taken && juce::Time::getMillisecondCounter() < deadline;)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        ASSERT_TRUE (taken);
        ports.deliverAnnouncement();
    }
};
} // namespace

TEST_F (DeviceChangesTest, TheAmplifierThatComesIsSelectedAndSentItsSetAndTheOneThatGoesClosed)
{
    ASSERT_EQ (deviceChanges.getError(), "");
    ports.names = { "Synth A" };
    openPanel();
    watchWidgets();
    ports.takeEvents();

    // A device with two ports: an arrival for each interface, then the nodes' change.
    ports.names = { "Synth A", "TAMRIN MIDI 1", "TAMRIN MIDI 2" };
    notify ({ DBT_DEVICEARRIVAL, DBT_DEVICEARRIVAL, DBT_DEVNODES_CHANGED });

    EXPECT_EQ (counter.notices, 1);
    EXPECT_EQ (heard.take(), (std::vector<std::string> { "amplifierConnectionChanged 2" }));
    EXPECT_EQ (ports.takeEvents(), concat ({ "open TAMRIN MIDI 1" }, stereoMixAtZero));
    EXPECT_EQ (cbDeviceSelect().getText(), "TAMRIN MIDI 1");
    EXPECT_EQ (visibleRoutingWidgets(), stereoMixWidgets);

    ports.names = { "Synth A" };
    notify ({ DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEREMOVECOMPLETE, DBT_DEVNODES_CHANGED });

    EXPECT_EQ (counter.notices, 2);
    EXPECT_EQ (ports.takeEvents(), (Events { "close TAMRIN MIDI 1" }));
    EXPECT_EQ (cbDeviceSelect().getText(), "");
    EXPECT_FALSE (probe().portOpen());
    EXPECT_EQ (visibleRoutingWidgets(), noRoutingWidgets);

    // Plugged in again: a new appearance, opened and sent its set anew.
    ports.names = { "TAMRIN MIDI 1", "Synth A" };
    ports.replug ("TAMRIN MIDI 1");
    post (DBT_DEVNODES_CHANGED);

    EXPECT_EQ (counter.notices, 3);
    EXPECT_EQ (ports.takeEvents(), concat ({ "open TAMRIN MIDI 1" }, stereoMixAtZero));
    EXPECT_EQ (cbDeviceSelect().getText(), "TAMRIN MIDI 1");
}

TEST_F (DeviceChangesTest, NoticesThatChangeNoDeviceReadNothing)
{
    ports.names = { "Synth A" };
    openPanel();
    watchWidgets();
    ports.takeEvents();

    // The list differs, but nothing said that it might: it stays unread.
    ports.names = { "Synth A", "TAMRIN" };
    notify ({ DBT_DEVICEQUERYREMOVE, DBT_DEVICEQUERYREMOVEFAILED, DBT_DEVICEREMOVEPENDING, DBT_CONFIGCHANGED, DBT_CUSTOMEVENT });

    EXPECT_EQ (counter.notices, 0);
    EXPECT_TRUE (heard.take().empty());
    EXPECT_TRUE (ports.events.empty());
    EXPECT_EQ (cbDeviceSelect().getNumItems(), 1);

    post (DBT_CONFIGCHANGED);
    EXPECT_EQ (counter.notices, 0);
    EXPECT_TRUE (ports.events.empty());

    // A query to remove a device is never refused.
    EXPECT_EQ (SendMessageW (window(), WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, 0), TRUE);
}

TEST (SystemPortsOnWindows, AnnounceTheirChanges)
{
    auto ports = MidiPorts::openSystemPorts ("tamrin-tests", MidiPorts::SystemError::leftToCaller);
    EXPECT_TRUE (ports->announcesChanges());

    DeviceChanges changes ([] {});
    EXPECT_EQ (changes.getError(), "");
    EXPECT_NE (changes.getWindowHandle(), nullptr);
}

namespace
{
/** A removal's notice as Windows sends it: the interface's description with its path at the end. */
LRESULT sendRemoval (DeviceChanges& changes, const wchar_t* path)
{
    std::vector<char> bytes (sizeof (DEV_BROADCAST_DEVICEINTERFACE_W) + wcslen (path) * sizeof (wchar_t));
    auto* description = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*> (bytes.data());
    description->dbcc_size = (DWORD) bytes.size();
    description->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    wcscpy (description->dbcc_name, path);

    return SendMessageW ((HWND) changes.getWindowHandle(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, (LPARAM) description);
}
} // namespace

TEST (DeviceChangesOnWindows, ADeviceThatWentIsToldFromItsReturnThoughItsPathStaysTheSame)
{
    int notices = 0;
    DeviceChanges changes ([&notices]
                           { ++notices; });

    // WinMM's path for a port, and others that are not the amplifier's.
    const juce::String amplifier ("\\\\?\\usb#vid_1d6b&pid_0104&mi_01#7&2f1e&0&0001#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\\global");
    const juce::String other ("\\\\?\\usb#vid_0499&pid_1000&mi_00#6&aa&0&0000#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\\global");
    const juce::String named ("Microsoft GS Wavetable Synth");

    EXPECT_EQ (changes.getDepartures (amplifier), 0);

    // The device's render interface goes: its class and case differ from the port's path, its device does not.
    EXPECT_EQ (sendRemoval (changes, L"\\\\?\\USB#VID_1D6B&PID_0104&MI_01#7&2F1E&0&0001#{65e8773e-8f56-11d0-a3b9-00a0c9223196}\\global"), TRUE);
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (changes.getDepartures (amplifier), 1);
    EXPECT_EQ (changes.getDepartures (other), 0);
    EXPECT_EQ (changes.getDepartures (named), 0);

    // Gone again later: another appearance again.
    EXPECT_EQ (sendRemoval (changes, L"\\\\?\\usb#vid_1d6b&pid_0104&mi_01#7&2f1e&0&0001#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\\global"), TRUE);
    EXPECT_EQ (changes.getDepartures (amplifier), 2);

    // An arrival is no departure.
    DEV_BROADCAST_DEVICEINTERFACE_W arrival = {};
    arrival.dbcc_size = sizeof (arrival);
    arrival.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    SendMessageW ((HWND) changes.getWindowHandle(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, (LPARAM) &arrival);
    EXPECT_EQ (notices, 3);
    EXPECT_EQ (changes.getDepartures (amplifier), 2);
}
