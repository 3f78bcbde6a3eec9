#pragma once

#include "amplifier/AmplifierParameters.h"
#include "ctl/CommandLine.h"

#include <functional>

/** What became of a request to send the stored mode and its levels. */
struct SendOutcome
{
    enum class Result
    {
        sent,         // to the amplifier's port, or printed on a dry run
        windowIsOpen, // the window owns the amplifier and the settings: nothing stored or sent
        busy,         // another process kept the settings locked until the deadline: nothing stored or sent
        lockUnusable, // the instance lock cannot be taken at all: nothing stored or sent
        unreadable,   // the settings file cannot be read: nothing stored or sent
        notSaved,     // the change could not be stored: nothing sent
        noAmplifier,  // no port's name holds the fragment: stored, not sent
        refused       // the amplifier's port did not open: stored, not sent
    };

    Result result;
    Routing routing;       // what was sent, or would have been
    juce::String portName; // the amplifier's port, once one was found
    juce::String reason;   // why the settings could not be read or saved, or the lock taken
    int lockHolder = 0;    // the process that kept the lock busy, when known
};

/** The one way the console tool sends the stored mode and its levels: while
    holding the instance lock for the moment (no window starts meanwhile), it
    reads the stored routing, applies the change, if any, and stores it, then
    sends the mode's full set to the amplifier as the window does when it
    connects. A dry run prints the messages on `out` and stores nothing.
    The lock is waited for until the deadline (a juce::Time::getMillisecondCounter()
    value; 0: three seconds from now).
*/
SendOutcome sendStoredSet (const Invocation&, Console&, const std::function<void (Routing&)>& change = {}, juce::uint32 deadline = 0);

/** Says what became of it: the port and the values on `out` once sent (on a
    dry run the messages say it all), else the reason on `err`. Returns the
    exit status. valuesStored: the command stored new values, which a later
    apply or watch sends.
*/
int reportOutcome (const SendOutcome&, const Invocation&, Console&, bool valuesStored);

/** When the system has no MIDI, says so on `err` with the reason and what
    follows from it ("nothing sent"), and returns true.
*/
bool saidThereIsNoMidiSystem (Console&, const juce::String& consequence = {});

/** The mode and its levels in words: "Split, channel 1 3 dB, channel 2 5 dB". */
juce::String describe (const Routing&);

/** The settings file, for messages. */
juce::File settingsFile();

class StoredRouting;

/** Why the store found the settings file unreadable, in words ("it is not XML"). */
juce::String whyUnreadable (const StoredRouting&);
