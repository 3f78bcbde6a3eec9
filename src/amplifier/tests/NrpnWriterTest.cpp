// The NRPN writer: Control Change 99, 98 and 6 on channel 1, the number left
// out when it repeats, and never a data byte that could pose as a status byte.

#include "amplifier/NrpnWriter.h"
#include "testing/RecordingMidiPorts.h"

#include <gtest/gtest.h>

namespace
{

struct Write
{
    unsigned char msb, lsb, value;
    Events bytes;
};

/** A writer on a recording port, its last number kept here as its owner keeps it. */
class NrpnWriterTest : public ::testing::Test
{
protected:
    RecordingMidiPorts ports;
    std::unique_ptr<MidiOutputPort> port;
    int lastMsb = NrpnWriter::noNumberYet;
    int lastLsb = NrpnWriter::noNumberYet;

    void SetUp() override
    {
        ports.names = { "TAMRIN" };
        port = ports.openOutput (ports.getOutputs()[0].identifier);
        ports.takeEvents();
    }

    void expectWrites (const std::vector<Write>& writes)
    {
        for (auto& write : writes)
        {
            SCOPED_TRACE (testing::Message() << "write (" << (int) write.msb << ", " << (int) write.lsb << ", " << (int) write.value << ")");
            NrpnWriter (AmplifierParameters::midiChannel, lastMsb, lastLsb).write (*port, write.msb, write.lsb, write.value);
            EXPECT_EQ (ports.takeEvents(), write.bytes);
        }
    }
};
} // namespace

TEST_F (NrpnWriterTest, WritesTheExampleByteForByte)
{
    expectWrites ({
        { 1, 8, 1, { "B0 63 01", "B0 62 08", "B0 06 01" } },
        { 1, 10, 4, { "B0 63 01", "B0 62 0A", "B0 06 04" } },
        { 1, 11, 7, { "B0 63 01", "B0 62 0B", "B0 06 07" } },
        { 1, 11, 8, { "B0 06 08" } },
        { 1, 10, 5, { "B0 63 01", "B0 62 0A", "B0 06 05" } },
    });
}

TEST_F (NrpnWriterTest, LeavesOutTheNumberOnlyWhenBothBytesRepeat)
{
    expectWrites ({
        { 1, 9, 3, { "B0 63 01", "B0 62 09", "B0 06 03" } }, // no number yet: the first write names it
        { 1, 9, 3, { "B0 06 03" } },                         // a repeated value goes out again
        { 1, 9, 0, { "B0 06 00" } },
        { 2, 9, 5, { "B0 63 02", "B0 62 09", "B0 06 05" } },  // only the MSB differs
        { 2, 10, 6, { "B0 63 02", "B0 62 0A", "B0 06 06" } }, // only the LSB differs
        { 2, 10, 7, { "B0 06 07" } },
        { 0, 0, 0, { "B0 63 00", "B0 62 00", "B0 06 00" } },
        { 127, 127, 127, { "B0 63 7F", "B0 62 7F", "B0 06 7F" } },
    });

    EXPECT_EQ (lastMsb, 127);
    EXPECT_EQ (lastLsb, 127);
}

TEST_F (NrpnWriterTest, RefusesAnyByteWithTheHighBitSet)
{
    expectWrites ({ { 1, 11, 2, { "B0 63 01", "B0 62 0B", "B0 06 02" } } });

    // Each of these would put a status byte where a data byte belongs.
    expectWrites ({
        { 0x80, 11, 2, {} },
        { 1, 0x80, 2, {} },
        { 1, 11, 0x80, {} },
        { 1, 8, 0xFF, {} },
        { 0xFF, 0xFF, 0xFF, {} },
    });

    // The refused writes left the number as it was: the next write of it is CC 6 alone.
    expectWrites ({ { 1, 11, 3, { "B0 06 03" } } });
}

TEST_F (NrpnWriterTest, TheLastNumberOutlivesTheWriterThatSentIt)
{
    expectWrites ({ { 1, 10, 4, { "B0 63 01", "B0 62 0A", "B0 06 04" } } });

    // Each write above had a writer of its own: the owner's number carries over.
    expectWrites ({ { 1, 10, 5, { "B0 06 05" } } });
    EXPECT_EQ (lastMsb, 1);
    EXPECT_EQ (lastLsb, 10);
}
