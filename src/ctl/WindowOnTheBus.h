#pragma once

#include "amplifier/AmplifierParameters.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/** The open Tamrin Mirovel window, reached on the user's session bus: while
    it runs, changes go through it, since it owns the amplifier and the
    settings. Where there is no session bus (and on macOS) there is no window
    to reach, and the console tool works on the file itself.

    Nothing here waits for longer than the time given: connecting, the bus's
    greeting and every call share it.
*/
class WindowOnTheBus
{
public:
    /** What looking for the window on the bus found. */
    struct Search;

    /** Looks for the window that holds the instance lock (pid: its process)
        on the session bus, for at most the given time.
    */
    static Search find (int windowsProcessId, int timeoutMs);

    ~WindowOnTheBus();

    /** What the window holds now: the routing, and its open port's name (empty when none). */
    struct Values
    {
        Routing routing;
        juce::String port;
    };

    /** The window's values; nothing, with the reason in `error`, when they cannot be read. */
    std::optional<Values> read (juce::String& error);

    /** Chooses the mode and, where given, its levels in order; the window sends
        the mode's full set. Returns the open port's name (empty: none is open,
        nothing was sent), or nothing, with the reason in `error`.
    */
    std::optional<juce::String> setRouting (bool stereoMode, const juce::Array<int>& levels, juce::String& error);

    /** Has the window send what it holds; as setRouting for the result. */
    std::optional<juce::String> apply (juce::String& error);

    /** True when the last call failed because the window had gone meanwhile. */
    bool hasGone() const noexcept { return gone; }

    /** True when the last call failed because the window did not answer in time. */
    bool didNotAnswer() const noexcept { return timedOut; }

private:
    struct Connection;

    /** Makes the call, a method that answers the open port's name, and lets go of it. */
    std::optional<juce::String> callForPort (struct sd_bus_message* call, juce::String& message);

    explicit WindowOnTheBus (std::unique_ptr<Connection>);

    std::unique_ptr<Connection> connection;
    bool gone = false, timedOut = false;

    JUCE_DECLARE_NON_COPYABLE (WindowOnTheBus)
};

struct WindowOnTheBus::Search
{
    enum class Outcome
    {
        found,
        notOnTheBus,       // no session bus, or the window has no name there
        busDidNotAnswer,   // connecting or the bus's greeting took longer than the time given
        nameHeldByAnother, // a process other than the window owns the window's name
    };

    Outcome outcome = Outcome::notOnTheBus;
    std::unique_ptr<WindowOnTheBus> window;
    int nameOwner = 0; // the process owning the name, when another does
};
