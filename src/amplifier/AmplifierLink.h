#pragma once

#include "amplifier/AmplifierParameters.h"
#include "amplifier/AmplifierPort.h"
#include "amplifier/NrpnWriter.h"
#include "midi/MidiPorts.h"

/** The amplifier as the program holds it: the routing mode and the three
    levels, the port it is connected through, and what the amplifier has
    been told.

    Every change of the mode or a level reaches the amplifier at once as NRPN
    writes. The window, the console tool and the session bus all act through
    this one object, so that the rules exist once: which port is the
    amplifier's, what a newly connected amplifier is sent, and when the
    parameter number is left out. What the amplifier has, its modes and
    levels, is AmplifierParameters' table.

    It lives on the message thread.
*/
class AmplifierLink : private MidiPorts::Listener
    , private juce::AsyncUpdater
{
public:
    using Level = AmplifierParameters::Level;

    /** Hears what changes, whoever changed it. Called on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The mode or a level has changed. */
        virtual void amplifierRoutingChanged() {}

        /** The ports have been listed anew; the selection may have moved with them. */
        virtual void amplifierPortsListed() {}

        /** A port has been connected, refused or let go: the choice has taken effect. */
        virtual void amplifierConnectionChanged() {}
    };

    /** portFragment: what the amplifier's port has in its name, in any letter case. */
    AmplifierLink (MidiPorts& ports, const Routing& routing, const juce::String& portFragment = amplifierPortFragment);
    ~AmplifierLink() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    const Routing& getRouting() const noexcept { return routing; }

    int getLevel (Level level) const noexcept { return levelOf (routing, level); }

    /** That level of a routing. */
    static int levelOf (const Routing& r, Level level) noexcept { return r.*AmplifierParameters::parameterOf (level).field; }

    /** The ports as last listed, in the system's order. */
    const juce::Array<juce::MidiDeviceInfo>& getListedPorts() const noexcept { return listedPorts; }

    /** The index in getListedPorts() of the chosen port, or -1. */
    int getSelectedPort() const noexcept { return selectedPort; }

    bool isPortOpen() const noexcept { return port != nullptr; }

    /** True once a port has been chosen and the choice has taken effect, its
        connection made or refused; false while nothing is chosen.
    */
    bool isPortChosen() const noexcept { return choiceInEffect; }

    /** The name of the open port; empty when none is open. */
    juce::String getOpenPortName() const;

    //==============================================================================
    /** Chooses the mode and sends it with its levels (also when it was the mode already). */
    void setMode (bool stereoMode);

    /** Keeps the level; sends it when it belongs to the mode in effect.

        A level outside AmplifierParameters' range is refused: nothing is kept,
        sent or told, and the result is false. (A routing read from a file may
        hold one all the same: it stays as it is until changed.)
    */
    bool setLevel (Level, int decibels);

    /** Takes the mode and all three levels, and sends the mode with its levels once.

        As setLevel(), a level outside the range that this would change is
        refused, and with it the whole routing: nothing is kept, sent or told,
        and the result is false. A level held already passes as it is, so that
        what a file held can be sent again (limited to a data byte).
    */
    bool setRouting (const Routing&);

    //==============================================================================
    /** Lists the ports, connects to the amplifier's once the message loop runs,
        and from then on follows the system's changes: a port that goes is
        closed at once; with none open, an amplifier that appears is connected.
    */
    void followPorts();

    /** Lists the ports again and closes the open one; the amplifier's, if
        listed, is connected once the message loop runs.
    */
    void refresh();

    /** The user's choice, an index in getListedPorts() (-1 for none): opens
        that port, if it is still there, and sends the mode with its levels.
    */
    void choosePort (int index);

    enum class Connection
    {
        sent,
        noAmplifier,
        refused
    };

    /** Lists the ports and connects to the amplifier's now, sending it the
        mode with its levels: what a one-off command does.
    */
    Connection connectToAmplifier();

    /** Sends the mode with its levels through a port of the caller's, as to
        a newly connected amplifier: a monitor that shows what would be sent.
    */
    void sendFullSetThrough (MidiOutputPort&);

    /** Closes the port, if one is open. */
    void disconnect();

private:
    void midiPortsChanged() override;
    void handleAsyncUpdate() override;

    /** Opens the selected port and sends it the mode with its levels. */
    void connectSelected();

    void sendFullSet();
    void send (const ParameterWrite&);

    template<typename Callback>
    void tellListeners (Callback&&);

    MidiPorts& midiPorts;
    const juce::String portFragment;

    Routing routing;

    juce::Array<juce::MidiDeviceInfo> listedPorts;
    int selectedPort = -1;
    std::unique_ptr<MidiOutputPort> port;
    bool choiceInEffect = false;
    bool following = false;

    // The number the amplifier has selected, as far as this program told it.
    int lastNumberMsb = NrpnWriter::noNumberYet;
    int lastNumberLsb = NrpnWriter::noNumberYet;

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmplifierLink)
};
