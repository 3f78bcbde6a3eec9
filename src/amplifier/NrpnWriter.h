#pragma once

#include "amplifier/AmplifierParameters.h"
#include "midi/MidiPorts.h"

/** Writes NRPN parameters to a port as Control Change 99 and 98 (the number)
    and 6 (the value), leaving out the two number messages when the number is
    the one written last.

    The caller keeps the last number, so that it outlives the writer and the port:
    start it at noNumberYet for a writer whose first message is CC 99.
*/
class NrpnWriter
{
public:
    static constexpr int noNumberYet = -1; // no byte equals it

    NrpnWriter (int midiChannel, int& lastNumberMsb, int& lastNumberLsb);

    /** Writes one parameter; one with a byte above 127 is not sent at all. */
    void write (MidiOutputPort& port, unsigned char msb, unsigned char lsb, unsigned char value);

    void write (MidiOutputPort& port, const ParameterWrite& parameter);

private:
    int channel;
    int& lastMsb;
    int& lastLsb;
};
