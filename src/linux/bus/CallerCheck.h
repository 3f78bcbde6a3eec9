#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>

#include <sys/types.h>
#include <systemd/sd-bus.h>

/** Lets through only the calls of the user this program runs as: a bus's
    policy may let in anyone (`<allow user="*"/>`), and what reaches the
    window's objects would then change the user's amplifier and file.

    The bus daemon is asked the user of each caller once, when its first call
    arrives, without waiting for the answer; its calls wait in order until it
    comes, and are then let through or refused with AccessDenied. What was
    learnt is forgotten when the caller leaves the bus. A caller whose user
    cannot be learnt in time is refused, and asked again at its next call.

    Linux only.
*/
class CallerCheck
{
public:
    explicit CallerCheck (sd_bus*);
    ~CallerCheck();

    /** For the connection's filter, with each message it receives: true when
        the message is a call that this has refused or holds back.
    */
    bool holdsBack (sd_bus_message*);

    /** How long the bus may take to name a caller's user. */
    static constexpr uint64_t askingBudgetUs = 5'000'000;

    /** More calls than this held back for one caller are refused. */
    static constexpr size_t mostHeldBack = 10'000;

private:
    struct Caller;

    Caller& callerNamed (const std::string&);
    void ask (Caller&);
    void answer (Caller&, bool admitted);
    void letNextThrough (Caller&);
    void forget (std::string name);

    static int userNamed (sd_bus_message*, void* caller, sd_bus_error*);
    static int ownerChanged (sd_bus_message*, void* self, sd_bus_error*);

    sd_bus* const bus;
    const uid_t ownUser;
    sd_bus_slot* departures = nullptr;
    std::map<std::string, std::unique_ptr<Caller>> callers;
};
