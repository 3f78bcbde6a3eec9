#pragma once

#include "amplifier/AmplifierParameters.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/** The open Tamrin Mirovel window, reached on the user's session bus: while
    it runs, changes go through it, since it owns the amplifier and the
    settings. Where there is no session bus (and on macOS) there is no window
    to reach, and the console tool works on the file itself.

    Nothing here waits beyond the deadline given: connecting, the bus's
    greeting and every call share it. Every call goes to the connection whose
    process was checked, by its unique name, never to whoever holds the
    window's name by then.
*/
class WindowOnTheBus
{
public:
    /** What looking for the window on the bus found. */
    struct Search;

    /** Looks for the window that holds the instance lock (pid: its process)
        on the session bus, until the deadline (a juce::Time::getMillisecondCounter() value).
    */
    static Search find (int windowsProcessId, juce::uint32 deadline);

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

    /** How the last call failed. */
    enum class Failure
    {
        none,
        gone,       // the window's connection had left the bus before the call reached it: it never had it
        noAnswer,   // no reply by the deadline
        windowLeft, // the window went without answering
        busFailed,  // the connection to the bus failed (whyTheBusFailed)
        refused     // the window answered with an error
    };

    Failure getFailure() const noexcept { return failure; }

    /** The last failed call had left for the bus: the window may have it, and may apply it. */
    bool callWasWritten() const noexcept { return written; }

    /** True while the bus had finished its greeting: a call not answered was the window's to answer. */
    bool busAnswered() const;

private:
    struct Connection;

    /** Makes the call, a method that answers the open port's name, and lets go of it. */
    std::optional<juce::String> callForPort (struct sd_bus_message* call, juce::String& message);

#if JUCE_LINUX
    /** A call to the window's own connection. */
    struct sd_bus_message* newCall (const char* interface, const char* member);

    /** Makes the call and lets go of it: the reply, or null with how it failed noted and why. */
    std::shared_ptr<struct sd_bus_message> call (struct sd_bus_message*, juce::String& why);
#endif

    explicit WindowOnTheBus (std::unique_ptr<Connection>);

    std::unique_ptr<Connection> connection;
    Failure failure = Failure::none;
    bool written = false;

    JUCE_DECLARE_NON_COPYABLE (WindowOnTheBus)
};

struct WindowOnTheBus::Search
{
    enum class Outcome
    {
        found,
        notOnTheBus,       // no session bus, or the window has no name there
        busDidNotAnswer,   // connecting, the bus's greeting or its answers took longer than the time given
        busFailed,         // the connection closed, was refused, or the bus spoke garbage (why)
        nameHeldByAnother, // a process other than the window owns the window's name
    };

    Outcome outcome = Outcome::notOnTheBus;
    std::unique_ptr<WindowOnTheBus> window;
    int nameOwner = 0; // the process owning the name, when another does
    juce::String why;
};
