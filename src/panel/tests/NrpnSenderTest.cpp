// The NRPN sender: Control Change 99, 98 and 6 on channel 1, the number left
// out when it repeats, and never a data byte that could pose as a status byte.

#include "panel/tests/PanelSpy.h"

namespace
{
struct Call
{
    unsigned char msb, lsb, value;
    Events bytes;
};

/** A panel whose amplifier port is open, the Stereo Mix set sent: the last number is (1, 9). */
class NrpnSenderTest : public WatchedPanelTest
{
protected:
    void SetUp() override
    {
        ports.names = { "TAMRIN" };
        openPanel();
        ASSERT_TRUE (probe().portOpen());
        ASSERT_EQ (probe().lastNrpnMsb(), 1);
        ASSERT_EQ (probe().lastNrpnLsb(), 9);
        ports.takeEvents();
    }

    void expectCalls (const std::vector<Call>& calls)
    {
        for (auto& call : calls)
        {
            SCOPED_TRACE (testing::Message() << "call (" << (int) call.msb << ", " << (int) call.lsb << ", " << (int) call.value << ")");
            panel->sendNRPN (call.msb, call.lsb, call.value);
            EXPECT_EQ (ports.takeEvents(), call.bytes);
        }
    }
};
} // namespace

TEST_F (NrpnSenderTest, WritesTheExampleByteForByte)
{
    expectCalls ({
        { 1, 8, 1, { "B0 63 01", "B0 62 08", "B0 06 01" } },
        { 1, 10, 4, { "B0 63 01", "B0 62 0A", "B0 06 04" } },
        { 1, 11, 7, { "B0 63 01", "B0 62 0B", "B0 06 07" } },
        { 1, 11, 8, { "B0 06 08" } },
        { 1, 10, 5, { "B0 63 01", "B0 62 0A", "B0 06 05" } },
    });
}

TEST_F (NrpnSenderTest, LeavesOutTheNumberOnlyWhenBothBytesRepeat)
{
    expectCalls ({
        { 1, 9, 3, { "B0 06 03" } },
        { 1, 9, 3, { "B0 06 03" } }, // a repeated value goes out again
        { 1, 9, 0, { "B0 06 00" } },
        { 2, 9, 5, { "B0 63 02", "B0 62 09", "B0 06 05" } },  // only the MSB differs
        { 2, 10, 6, { "B0 63 02", "B0 62 0A", "B0 06 06" } }, // only the LSB differs
        { 2, 10, 7, { "B0 06 07" } },
        { 0, 0, 0, { "B0 63 00", "B0 62 00", "B0 06 00" } },
        { 127, 127, 127, { "B0 63 7F", "B0 62 7F", "B0 06 7F" } },
    });

    EXPECT_EQ (probe().lastNrpnMsb(), 127);
    EXPECT_EQ (probe().lastNrpnLsb(), 127);
}

TEST_F (NrpnSenderTest, RefusesAnyByteWithTheHighBitSet)
{
    panel->sendNRPN (1, 11, 2);
    ports.takeEvents();

    // Each of these would put a status byte where a data byte belongs.
    expectCalls ({
        { 0x80, 11, 2, {} },
        { 1, 0x80, 2, {} },
        { 1, 11, 0x80, {} },
        { 1, 8, 0xFF, {} },
        { 0xFF, 0xFF, 0xFF, {} },
    });

    EXPECT_EQ (probe().lastNrpnMsb(), 1);
    EXPECT_EQ (probe().lastNrpnLsb(), 11);

    // The refused calls left the number as it was: the next write of it is CC 6 alone.
    expectCalls ({ { 1, 11, 3, { "B0 06 03" } } });
}

TEST_F (NrpnSenderTest, WithoutAPortSendsNothingAndKeepsTheLastNumber)
{
    panel->sendNRPN (1, 11, 2);

    // The amplifier goes and a refresh finds nothing: the port is closed.
    ports.names.clear();
    click (btnRefresh());
    ports.takeEvents();
    ASSERT_FALSE (probe().portOpen());

    expectCalls ({
        { 1, 8, 1, {} },
        { 1, 10, 4, {} },
    });

    EXPECT_EQ (probe().lastNrpnMsb(), 1);
    EXPECT_EQ (probe().lastNrpnLsb(), 11);
}

TEST_F (NrpnSenderTest, TheLastNumberSurvivesAClosedAndReopenedPort)
{
    panel->sendNRPN (1, 11, 2);
    ports.takeEvents();

    // Refresh closes the port at once; the notification opens it again.
    panel->refreshDevicelist();
    EXPECT_EQ (ports.takeEvents(), (Events { "close TAMRIN" }));
    EXPECT_EQ (probe().lastNrpnMsb(), 1);
    EXPECT_EQ (probe().lastNrpnLsb(), 11);

    deliverPendingMessages();
    EXPECT_EQ (ports.takeEvents(),
               (Events { "open TAMRIN", "B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 00" }));
}

using NrpnSenderWithoutPortTest = PanelTest;

TEST_F (NrpnSenderWithoutPortTest, SendsNothingBeforeAnyPortOpened)
{
    ports.names = { "Synth A" };
    openPanel();

    panel->sendNRPN (1, 8, 1);
    panel->sendNRPN (1, 9, 4);

    EXPECT_TRUE (ports.events.empty());
    EXPECT_EQ (probe().lastNrpnMsb(), -1);
    EXPECT_EQ (probe().lastNrpnLsb(), 1);
}
