#include "AmplifierLink.h"

AmplifierLink::AmplifierLink (MidiPorts& ports, const Routing& stored, const juce::String& fragment)
    : midiPorts (ports)
    , portFragment (fragment)
    , routing (stored)
{
}

AmplifierLink::~AmplifierLink()
{
    cancelPendingUpdate();

    if (following)
        midiPorts.removeListener (this);
}

void AmplifierLink::addListener (Listener* listener)
{
    listeners.add (listener);
}

void AmplifierLink::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

template<typename Callback>
void AmplifierLink::tellListeners (Callback&& callback)
{
    // gcc 12 takes the list's bookkeeping of its running iteration for a dangling pointer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    listeners.call (callback);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

//==============================================================================
juce::String AmplifierLink::getOpenPortName() const
{
    return port != nullptr ? listedPorts[selectedPort].name : juce::String();
}

//==============================================================================
void AmplifierLink::setMode (bool stereoMode)
{
    auto changed = routing.stereoMode != stereoMode;
    routing.stereoMode = stereoMode;

    sendFullSet();

    if (changed)
        tellListeners ([] (Listener& l)
                       { l.amplifierRoutingChanged(); });
}

bool AmplifierLink::setLevel (Level level, int decibels)
{
    // The last guard: the window's sliders, the bus and tamrinctl check before, but not alone.
    if (! AmplifierParameters::isLevel (decibels))
        return false;

    auto& parameter = AmplifierParameters::parameterOf (level);
    auto& held = routing.*parameter.field;
    auto changed = held != decibels;
    held = decibels;

    // A level of the other mode waits until that mode is chosen.
    if (parameter.ofStereoMode == routing.stereoMode)
        send ({ AmplifierParameters::msb, parameter.number, AmplifierParameters::levelAsDataByte (decibels) });

    if (changed)
        tellListeners ([] (Listener& l)
                       { l.amplifierRoutingChanged(); });

    return true;
}

bool AmplifierLink::setRouting (const Routing& newRouting)
{
    // A guard as setLevel's: a caller's check is not the last word on what reaches the wire.
    for (auto& level : AmplifierParameters::levels)
    {
        auto given = newRouting.*level.field;

        if (given != routing.*level.field && ! AmplifierParameters::isLevel (given))
            return false;
    }

    auto changed = newRouting != routing;
    routing = newRouting;

    sendFullSet();

    if (changed)
        tellListeners ([] (Listener& l)
                       { l.amplifierRoutingChanged(); });

    return true;
}

//==============================================================================
void AmplifierLink::followPorts()
{
    if (! following)
        midiPorts.addListener (this);

    following = true;
    refresh();
}

void AmplifierLink::refresh()
{
    port = nullptr;

    listedPorts = midiPorts.getOutputs();
    selectedPort = findAmplifierPort (listedPorts, portFragment);

    tellListeners ([] (Listener& l)
                   { l.amplifierPortsListed(); });

    // Connected once the message loop runs, so that a window is shown before
    // the amplifier is, and a burst of refreshes connects once.
    triggerAsyncUpdate();
}

void AmplifierLink::choosePort (int index)
{
    // The user's choice wins over a connection still waiting for the message loop.
    cancelPendingUpdate();

    selectedPort = juce::isPositiveAndBelow (index, listedPorts.size()) ? index : -1;
    connectSelected();
}

AmplifierLink::Connection AmplifierLink::connectToAmplifier()
{
    cancelPendingUpdate();
    port = nullptr;

    listedPorts = midiPorts.getOutputs();
    selectedPort = findAmplifierPort (listedPorts, portFragment);

    tellListeners ([] (Listener& l)
                   { l.amplifierPortsListed(); });

    if (selectedPort < 0)
        return Connection::noAmplifier;

    connectSelected();
    return port != nullptr ? Connection::sent : Connection::refused;
}

void AmplifierLink::sendFullSetThrough (MidiOutputPort& monitor)
{
    for (auto& parameter : AmplifierParameters::fullSetOf (routing))
        NrpnWriter (AmplifierParameters::midiChannel, lastNumberMsb, lastNumberLsb).write (monitor, parameter);
}

void AmplifierLink::disconnect()
{
    if (port == nullptr)
        return;

    port = nullptr;
    tellListeners ([] (Listener& l)
                   { l.amplifierConnectionChanged(); });
}

//==============================================================================
void AmplifierLink::midiPortsChanged()
{
    auto ports = midiPorts.getOutputs();
    auto selected = listedPorts[selectedPort].identifier;
    auto selectedNow = findPort (ports, selected);

    // A port that has gone sends into nothing: close it at once.
    if (selectedNow < 0)
        port = nullptr;

    listedPorts = ports;

    // An amplifier to connect by the rule `tamrinctl watch` follows too;
    // otherwise a chosen port that is still there stays chosen.
    auto amplifier = findPortToConnect (listedPorts, port != nullptr ? selected : juce::String(), portFragment);
    selectedPort = amplifier >= 0 ? amplifier : selectedNow;

    tellListeners ([] (Listener& l)
                   { l.amplifierPortsListed(); });

    if (amplifier >= 0)
    {
        triggerAsyncUpdate();
    }
    else if (selectedPort < 0 && (choiceInEffect || selected.isNotEmpty()))
    {
        choiceInEffect = false;
        tellListeners ([] (Listener& l)
                       { l.amplifierConnectionChanged(); });
    }
}

void AmplifierLink::handleAsyncUpdate()
{
    connectSelected();
}

void AmplifierLink::connectSelected()
{
    auto changed = port != nullptr || choiceInEffect != (selectedPort >= 0);
    port = nullptr;

    // A port that has gone since the list was made opens as none.
    if (juce::isPositiveAndBelow (selectedPort, listedPorts.size()))
        port = midiPorts.openOutput (listedPorts.getReference (selectedPort).identifier);

    choiceInEffect = selectedPort >= 0;

    if (changed || port != nullptr)
        tellListeners ([] (Listener& l)
                       { l.amplifierConnectionChanged(); });

    sendFullSet();
}

void AmplifierLink::sendFullSet()
{
    for (auto& parameter : AmplifierParameters::fullSetOf (routing))
        send (parameter);
}

void AmplifierLink::send (const ParameterWrite& parameter)
{
    if (port != nullptr)
        NrpnWriter (AmplifierParameters::midiChannel, lastNumberMsb, lastNumberLsb).write (*port, parameter);
}
