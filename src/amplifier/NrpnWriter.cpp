/*
 * Sends a parameter as control changes: 99 and 98 select its number, 6 carries the value. The last
 * number is kept in the caller's variables, so it outlasts a writer made for one write.
 */
#include "NrpnWriter.h"

NrpnWriter::NrpnWriter (int midiChannel, int& lastNumberMsb, int& lastNumberLsb)
    : channel (midiChannel)
    , lastMsb (lastNumberMsb)
    , lastLsb (lastNumberLsb)
{
}

void NrpnWriter::write (MidiOutputPort& port, unsigned char msb, unsigned char lsb, unsigned char value)
{
    // A byte with the high bit set would reach the amplifier as a new status byte.
    if (msb > 127 || lsb > 127 || value > 127)
        return;

    auto status = 0xb0 + channel;

    // Writing number 1, 9 twice running sends three messages, then one.
    if (msb != lastMsb || lsb != lastLsb)
    {
        port.sendMessageNow (juce::MidiMessage (status, 99, msb, 0.0));
        port.sendMessageNow (juce::MidiMessage (status, 98, lsb, 0.0));
        lastMsb = msb;
        lastLsb = lsb;
    }

    port.sendMessageNow (juce::MidiMessage (status, 6, value, 0.0));
}

void NrpnWriter::write (MidiOutputPort& port, const ParameterWrite& parameter)
{
    write (port, parameter.msb, parameter.lsb, parameter.value);
}
