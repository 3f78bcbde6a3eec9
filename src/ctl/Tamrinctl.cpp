#include "Tamrinctl.h"

#include "ctl/CommandLine.h"
#include "ctl/ExitStatus.h"
#include "protocol/AmplifierParameters.h"
#include "protocol/AmplifierPort.h"
#include "protocol/NrpnWriter.h"
#include "session/QuitSignals.h"
#include "session/UserInstanceLock.h"
#include "settings/RoutingSettings.h"
#include "settings/SettingsFileGuard.h"
#include "settings/SettingsSave.h"
#include "settings/StoreOptions.h"

namespace
{
// Prints what would be sent, one message a line, as a MIDI monitor shows it.
class MonitorPort final : public MidiOutputPort
{
public:
    explicit MonitorPort (std::ostream& o)
        : out (o)
    {
    }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        juce::StringArray bytes;

        for (int i = 0; i < message.getRawDataSize(); ++i)
            bytes.add (juce::String::toHexString (message.getRawData()[i]).paddedLeft ('0', 2).toUpperCase());

        out << bytes.joinIntoString (" ") << "\n";
    }

private:
    std::ostream& out;
};

juce::String describe (const Routing& routing)
{
    if (routing.stereoMode)
        return "Stereo Mix, level " + juce::String (routing.volumeMix) + " dB";

    return "Split, channel 1 " + juce::String (routing.volumeChannel1) + " dB, channel 2 " + juce::String (routing.volumeChannel2) + " dB";
}

class Tamrinctl
{
public:
    friend class ::AmplifierWatch;

    Tamrinctl (const Invocation& i, MidiPorts& p, std::ostream& o, std::ostream& e)
        : invocation (i)
        , ports (p)
        , out (o)
        , err (e)
    {
        store.setStorageParameters (makeStoreOptions());
    }

    int run()
    {
        switch (invocation.command)
        {
            case Invocation::Command::help:
                printHelp (out);
                return ExitStatus::done;
            case Invocation::Command::version:
                out << "tamrinctl " << TAMRIN_VERSION << "\n";
                return ExitStatus::done;
            case Invocation::Command::ports:
                return listPorts();
            case Invocation::Command::show:
                return show();
            case Invocation::Command::apply:
            case Invocation::Command::stereo:
            case Invocation::Command::split:
                return storeAndSend();
            case Invocation::Command::watch:
                return watch();
        }

        return ExitStatus::failure;
    }

private:
    const Invocation& invocation;
    MidiPorts& ports;
    std::ostream& out;
    std::ostream& err;
    juce::ApplicationProperties store;

    juce::File settingsFile() const { return store.getStorageParameters().getDefaultFile(); }

    /** Opens the store; false, with the reason on err, when the file cannot be read. */
    bool openSettings()
    {
        if (openUserSettings (store))
            return true;

        err << "tamrinctl: cannot read the settings file " << settingsFile().getFullPathName() << "\n";
        return false;
    }

    int listPorts()
    {
        auto outputs = ports.getOutputs();
        auto amplifier = findAmplifierPort (outputs, invocation.portFragment);

        for (int i = 0; i < outputs.size(); ++i)
            out << (i == amplifier ? "* " : "  ") << outputs[i].name << "\n";

        return ExitStatus::done;
    }

    int show()
    {
        auto readable = openSettings();
        auto routing = readRouting (*store.getUserSettings());
        auto outputs = ports.getOutputs();
        auto amplifier = findAmplifierPort (outputs, invocation.portFragment);

        out << "mode: " << (routing.stereoMode ? "Stereo Mix" : "Split") << "\n"
            << "mix level: " << routing.volumeMix << " dB\n"
            << "channel 1 level: " << routing.volumeChannel1 << " dB\n"
            << "channel 2 level: " << routing.volumeChannel2 << " dB\n"
            << "settings file: " << settingsFile().getFullPathName() << "\n"
            << "amplifier port: " << (amplifier >= 0 ? outputs[amplifier].name : juce::String ("not connected")) << "\n";

        return readable ? ExitStatus::done : ExitStatus::failure;
    }

    /** The stored routing with what the command line chose. */
    Routing chosenRouting()
    {
        auto routing = readRouting (*store.getUserSettings());
        auto& levels = invocation.levels;

        if (invocation.command == Invocation::Command::stereo)
        {
            routing.stereoMode = true;

            if (levels.size() > 0)
                routing.volumeMix = levels[0];
        }
        else if (invocation.command == Invocation::Command::split)
        {
            routing.stereoMode = false;

            if (levels.size() > 0)
                routing.volumeChannel1 = levels[0];

            if (levels.size() > 1)
                routing.volumeChannel2 = levels[1];
        }

        return routing;
    }

    int storeAndSend()
    {
        auto changes = invocation.command == Invocation::Command::stereo || invocation.command == Invocation::Command::split;

        if (invocation.dryRun)
        {
            if (! openSettings())
                return ExitStatus::failure;

            MonitorPort monitor (out);
            sendFullSet (monitor, chosenRouting());
            return ExitStatus::done;
        }

        // Held until the values are stored and sent, so that no window starts in between.
        UserInstanceLock lock;

        switch (lock.tryToTakeForAMoment())
        {
            case UserInstanceLock::MomentResult::taken:
                break;
            case UserInstanceLock::MomentResult::heldByWindow:
                if (invocation.command == Invocation::Command::watch)
                    err << "tamrinctl: the Tamrin Mirovel window is open and owns the amplifier: nothing sent\n";
                else
                    err << "tamrinctl: the Tamrin Mirovel window is open: it owns the amplifier and the settings. "
                           "Nothing stored or sent; make the change in the window, or close it first.\n";

                return ExitStatus::windowIsOpen;
            case UserInstanceLock::MomentResult::busy:
                err << "tamrinctl: the settings stayed busy (another tamrinctl?): nothing stored or sent\n";
                return ExitStatus::failure;
        }

        if (! openSettings())
        {
            err << "tamrinctl: nothing stored or sent; fix or remove the file\n";
            return ExitStatus::failure;
        }

        auto routing = chosenRouting();

        if (changes)
        {
            writeRouting (*store.getUserSettings(), routing);

            // Saved only where a value changed: otherwise the file stays untouched.
            if (auto saved = saveUserSettings (store); saved.failed())
            {
                err << "tamrinctl: could not save the settings to " << settingsFile().getFullPathName() << ": " << saved.getErrorMessage() << "; nothing sent\n";
                return ExitStatus::failure;
            }
        }

        auto outputs = ports.getOutputs();
        auto amplifier = findAmplifierPort (outputs, invocation.portFragment);
        auto stored = changes ? " (the values are stored: apply or watch sends them later)" : "";

        if (amplifier < 0)
        {
            err << "tamrinctl: no MIDI output port's name contains \"" << invocation.portFragment << "\": nothing sent" << stored << "\n";
            return ExitStatus::noAmplifier;
        }

        auto& name = outputs.getReference (amplifier).name;
        auto port = ports.openOutput (outputs.getReference (amplifier).identifier);

        if (port == nullptr)
        {
            err << "tamrinctl: could not open the port " << name << ": nothing sent" << stored << "\n";
            return ExitStatus::failure;
        }

        sendFullSet (*port, routing);
        out << name << ": " << describe (routing) << "\n";
        return ExitStatus::done;
    }

    int watch()
    {
        if (! ports.announcesChanges())
        {
            err << "tamrinctl: this system does not announce its MIDI ports' changes: there is nothing to watch\n";
            return ExitStatus::noAmplifier;
        }

        auto* messageManager = juce::MessageManager::getInstance();
        AmplifierWatch watching (ports, invocation.portFragment, invocation.dryRun, out, err);
        QuitSignals quitSignals ([messageManager]
                                 { messageManager->stopDispatchLoop(); });

        messageManager->runDispatchLoop();
        return ExitStatus::done;
    }

    /** What the panel sends when it connects: a fresh writer, so the first message is CC 99. */
    static void sendFullSet (MidiOutputPort& port, const Routing& routing)
    {
        int lastMsb = NrpnWriter::noNumberYet;
        int lastLsb = NrpnWriter::noNumberYet;
        NrpnWriter writer (AmplifierParameters::midiChannel, lastMsb, lastLsb);

        for (auto& parameter : AmplifierParameters::fullSetOf (routing))
            writer.write (port, parameter);
    }
};
} // namespace

//==============================================================================
AmplifierWatch::AmplifierWatch (MidiPorts& p, const juce::String& fragment, bool printOnly, std::ostream& o, std::ostream& e)
    : ports (p)
    , portFragment (fragment)
    , dryRun (printOnly)
    , out (o)
    , err (e)
{
    ports.addListener (this);
    midiPortsChanged();
}

AmplifierWatch::~AmplifierWatch()
{
    ports.removeListener (this);
}

void AmplifierWatch::midiPortsChanged()
{
    auto outputs = ports.getOutputs();
    auto amplifier = findAmplifierPort (outputs, portFragment);
    auto identifier = amplifier >= 0 ? outputs.getReference (amplifier).identifier : juce::String();

    // Only a new appearance of the port is sent to; the same one has had its set.
    if (identifier == appearance)
        return;

    if (appearance.isNotEmpty())
        out << appearanceName << ": gone" << std::endl;

    appearance = identifier;
    appearanceName = amplifier >= 0 ? outputs.getReference (amplifier).name : juce::String();

    if (amplifier >= 0)
    {
        Invocation send;
        send.command = Invocation::Command::watch;
        send.portFragment = portFragment;
        send.dryRun = dryRun;
        Tamrinctl (send, ports, out, err).storeAndSend();
        out.flush();
        err.flush();
    }
}

//==============================================================================
int runTamrinctl (const juce::ArgumentList& arguments, MidiPorts& ports, std::ostream& out, std::ostream& err)
{
    Invocation invocation;

    try
    {
        invocation = parseCommandLine (arguments);
    }
    catch (const UsageError& error)
    {
        err << "tamrinctl: " << error.reason << "\n";
        printUsage (err);
        return ExitStatus::badUsage;
    }

    return Tamrinctl (invocation, ports, out, err).run();
}
