/*
 * Plays the desktop's side of accessibility on a bus, so that tests can see an application as a
 * screen reader does. It answers as the registry and, once started, as the launcher with its
 * status properties; the application's Embed call gives the name that later requests are sent to,
 * so that call has to come first. Requests go out asynchronously while the message loop runs until
 * the reply is in, and replies are turned into readable text. Signals are only recorded as they
 * arrive, and put into words when the events are taken.
 */
#include "DesktopAccessibility.h"

#include "linux/bus/BusVtable.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr const char* launcherPath = "/org/a11y/bus";
constexpr const char* registryRoot = "/org/a11y/atspi/accessible/root";

// Whole values lose their decimals, so that 7.0 reads "7" while 0.5 stays "0.5".
std::string number (double value)
{
    if (value == std::round (value))
        return std::to_string ((long long) value);

    return juce::String (value).toStdString();
}

std::string inQuotes (const std::string& text) { return "'" + text + "'"; }

BUS_BEGIN_VTABLE
} // namespace

// If the address cannot be reached, bus stays null. The methods that talk to the bus use it
// without a test, so they need a connection that was made.
DesktopAccessibility::DesktopAccessibility (const juce::String& busAddress)
    : address (busAddress)
{
    juce::String whyNot;
    bus = BusConnection::toAddress (address, whyNot);

    if (bus == nullptr)
        return;

    // Static because sd-bus keeps a pointer to the table and does not copy it: it has to outlive
    // the registration.
    static const sd_bus_vtable registryVtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_METHOD ("Embed", "(so)", "(so)", embed, 0),
        SD_BUS_SIGNAL ("Available", "(so)", 0),
        SD_BUS_VTABLE_END
    };

    sd_bus_slot* slot = nullptr;
    // The object is there before the name is asked for, so whoever sees the registry appear can
    // call Embed at once.
    sd_bus_add_object_vtable (bus->get(), &slot, registryRoot, "org.a11y.atspi.Socket", registryVtable, this);
    slots.push_back (slot);
    sd_bus_request_name (bus->get(), "org.a11y.atspi.Registry", 0);

    // Every event, from whoever sends it: only the application does here.
    for (auto* interface : { Atspi::objectEvents, Atspi::windowEvents, Atspi::focusEvents, Atspi::cacheInterface })
    {
        // One match for each interface, with no sender or path in it. The slot variable is used
        // again each time, which works because its last value is already in slots.
        auto rule = juce::String ("type='signal',interface='") + interface + "'";
        sd_bus_add_match (bus->get(), &slot, rule.toRawUTF8(), onSignal, this);
        slots.push_back (slot);
    }

    bus->watch();
}

BUS_END_VTABLE

DesktopAccessibility::~DesktopAccessibility()
{
    // The status object's slot is held apart from the others and is not in slots, so it is
    // released once. All of them carry this object as their user data and have to be gone before
    // its members are.
    sd_bus_slot_unref (launcherObject);

    for (auto* slot : slots)
        sd_bus_slot_unref (slot);
}

//==============================================================================
BUS_BEGIN_VTABLE

void DesktopAccessibility::startLauncher (bool enabled, bool screenReader)
{
    // Set before the objects are registered, so the first read of either property already gets
    // these values.
    isEnabled = enabled;
    screenReaderEnabled = screenReader;

    static const sd_bus_vtable busVtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_METHOD ("GetAddress", "", "s", getAddress, 0),
        SD_BUS_VTABLE_END
    };

    // The change flag is needed for setStatus: sd-bus refuses to emit a change for a property that
    // is not marked with it.
    static const sd_bus_vtable statusVtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_WRITABLE_PROPERTY ("IsEnabled", "b", getStatus, setStatusProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_WRITABLE_PROPERTY ("ScreenReaderEnabled", "b", getStatus, setStatusProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_VTABLE_END
    };

    sd_bus_slot* slot = nullptr;
    sd_bus_add_object_vtable (bus->get(), &slot, launcherPath, "org.a11y.Bus", busVtable, this);
    slots.push_back (slot);
    sd_bus_add_object_vtable (bus->get(), &launcherObject, launcherPath, "org.a11y.Status", statusVtable, this);
    sd_bus_request_name (bus->get(), "org.a11y.Bus", 0);
    bus->watch();
}

BUS_END_VTABLE

void DesktopAccessibility::stopLauncher()
{
    // Only the name is given up. The launcher's objects stay registered on the connection, and the
    // registry's name is kept.
    sd_bus_release_name (bus->get(), "org.a11y.Bus");
    bus->watch();
}

// Announces only what differs from the present values. With nothing changed the list holds just
// its closing null, and sd-bus then sends no signal.
void DesktopAccessibility::setStatus (bool enabled, bool screenReader)
{
    std::vector<const char*> changed;

    if (enabled != isEnabled)
        changed.push_back ("IsEnabled");

    if (screenReader != screenReaderEnabled)
        changed.push_back ("ScreenReaderEnabled");

    // Stored before the signal is sent, because sd-bus calls getStatus to fill in the new values:
    // the other way round it would announce the old ones.
    isEnabled = enabled;
    screenReaderEnabled = screenReader;
    changed.push_back (nullptr);
    sd_bus_emit_properties_changed_strv (bus->get(), launcherPath, "org.a11y.Status", const_cast<char**> (changed.data()));
    bus->watch();
}

// A second connection has a unique name of its own, so the signal tells of a registry at another
// address than the one first embedded in. The connection is kept as a member because the signal
// still has to leave after this returns, and a dropped connection would take its unique name with
// it.
void DesktopAccessibility::announceRegistry()
{
    juce::String whyNot;
    restartedRegistry = BusConnection::toAddress (address, whyNot);

    if (restartedRegistry == nullptr)
        return;

    const char* name = nullptr;
    sd_bus_get_unique_name (restartedRegistry->get(), &name);
    sd_bus_emit_signal (restartedRegistry->get(), registryRoot, "org.a11y.atspi.Socket", "Available", "(so)", name, registryRoot);
    restartedRegistry->watch();
}

int DesktopAccessibility::getAddress (sd_bus_message* m, void* self, sd_bus_error*)
{
    return sd_bus_reply_method_return (m, "s", static_cast<DesktopAccessibility*> (self)->address.toRawUTF8());
}

int DesktopAccessibility::getStatus (sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* self, sd_bus_error*)
{
    auto& desktop = *static_cast<DesktopAccessibility*> (self);
    // Serves both properties: whatever is not IsEnabled is ScreenReaderEnabled, which holds as
    // long as the table registers just these two.
    auto on = juce::String (property) == "IsEnabled" ? desktop.isEnabled : desktop.screenReaderEnabled;
    return sd_bus_message_append (reply, "b", (int) on);
}

int DesktopAccessibility::setStatusProperty (sd_bus*, const char*, const char*, const char* property, sd_bus_message* value, void* self, sd_bus_error*)
{
    auto& desktop = *static_cast<DesktopAccessibility*> (self);
    int on = 0;
    sd_bus_message_read (value, "b", &on);
    (juce::String (property) == "IsEnabled" ? desktop.isEnabled : desktop.screenReaderEnabled) = on != 0;
    return 0;
}

// Notes who embedded, and how many times, before deciding whether to answer, so a test can see the
// attempt even when no answer is given.
int DesktopAccessibility::embed (sd_bus_message* m, void* self, sd_bus_error*)
{
    auto& desktop = *static_cast<DesktopAccessibility*> (self);
    const char *name = nullptr, *path = nullptr;
    sd_bus_message_read (m, "(so)", &name, &path);
    desktop.application = name;
    ++desktop.embeds;

    // A positive result tells sd-bus the call was handled. No reply goes out, not even an error,
    // so the caller is left waiting as with a registry that hangs.
    if (! desktop.answersEmbed)
        return 1;

    const char* ours = nullptr;
    sd_bus_get_unique_name (desktop.bus->get(), &ours);
    return sd_bus_reply_method_return (m, "(so)", ours, registryRoot);
}

// Tests the condition before each turn of about a millisecond, for up to 5000 turns, so roughly
// five seconds. A condition that already holds runs no loop. It is asked once more at the end, so
// it should have no side effects and should stay true once it is.
bool DesktopAccessibility::waitFor (const std::function<bool()>& condition)
{
    for (int i = 0; i < 5000 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    return condition();
}

// Counts connections, not names: a unique name starts with ':', while a well-known one such as
// "org.a11y.Bus" belongs to a connection already in the list. A connection made by
// announceRegistry counts as another. An empty result can also mean the bus could not be asked.
std::vector<std::string> DesktopAccessibility::otherConnections()
{
    const char* own = nullptr;
    char** names = nullptr;
    std::vector<std::string> others;
    sd_bus_get_unique_name (bus->get(), &own);

    if (sd_bus_list_names (bus->get(), &names, nullptr) < 0)
        return others;

    for (auto** name = names; *name != nullptr; ++name)
    {
        if ((*name)[0] == ':' && std::string (*name) != own)
            others.push_back (*name);

        // sd-bus hands over both the strings and the array holding them, so each is freed here,
        // the skipped names too.
        free (*name);
    }

    free (names);
    return others;
}

bool DesktopAccessibility::everyoneHasAnswered()
{
    // An application's connection opens on its own turn of the loop.
    if (! waitFor ([this]
                   { return ! otherConnections().empty(); }))
        return false;

    // Several rounds, because answering one may set off work or open a connection that only the
    // next round reaches.
    for (int round = 0; round < 3; ++round)
    {
        // Asked again each round: a connection may have opened since.
        auto others = otherConnections();
        int answers = 0;
        std::vector<sd_bus_slot*> pings;

        for (auto& name : others)
        {
            sd_bus_slot* ping = nullptr;
            // An error reply runs the callback as well, so a connection that has closed since it
            // was listed still counts as having answered.
            sd_bus_call_method_async (
                bus->get(),
                &ping,
                name.c_str(),
                "/",
                "org.freedesktop.DBus.Peer",
                "Ping",
                [] (sd_bus_message*, void* count, sd_bus_error*)
                { return ++*static_cast<int*> (count), 0; },
                &answers,
                "");
            pings.push_back (ping);
        }

        bus->watch();
        auto answered = waitFor ([&]
                                 { return answers == (int) others.size(); });

        // The callbacks write to answers, which ends with this round. Releasing the slots cancels
        // those still pending, so it has to come before the early return below.
        for (auto* ping : pings)
            sd_bus_slot_unref (ping);

        if (! answered)
            return false;
    }

    return true;
}

//==============================================================================
sd_bus_message* DesktopAccessibility::replyTo (sd_bus_message* request)
{
    // Takes over the caller's reference to the request and gives back one to the reply, which the
    // caller has to release. The result is null if nothing came within waitFor's limit; an error
    // reply is returned like any other.
    sd_bus_message* reply = nullptr;

    // The extra reference keeps the reply alive: sd-bus drops its own once the handler returns.
    auto gotReply = [] (sd_bus_message* m, void* out, sd_bus_error*) -> int
    {
        *static_cast<sd_bus_message**> (out) = sd_bus_message_ref (m);
        return 0;
    };

    sd_bus_call_async (bus->get(), nullptr, request, gotReply, &reply, 0);
    sd_bus_message_unref (request);
    bus->watch();
    waitFor ([&reply]
             { return reply != nullptr; });

    return reply;
}

// An interface without a dot is taken as AT-SPI's: "Text" becomes "org.a11y.atspi.Text", while
// "org.freedesktop.DBus.Properties" is left as it is. Failures come back in the answer's error,
// with the value left empty.
DesktopAccessibility::Answer DesktopAccessibility::call (const std::string& path, const std::string& interface, const std::string& member, const std::function<void (sd_bus_message*)>& append)
{
    sd_bus_message* request = nullptr;
    auto fullInterface = interface.find ('.') == std::string::npos ? "org.a11y.atspi." + interface : interface;

    // A malformed name, path or member is refused here, before anything is sent.
    if (sd_bus_message_new_method_call (bus->get(), &request, application.c_str(), path.c_str(), fullInterface.c_str(), member.c_str()) < 0)
        return { "cannot make the call", {} };

    if (append)
        append (request);

    auto* reply = replyTo (request);

    if (reply == nullptr)
        return { "no answer", {} };

    Answer answer;

    // An error reads "name: message", and the message may be missing. Only GetState's numbers are
    // to be read as a set of states; in any other reply an array of numbers stays numbers.
    if (auto* error = sd_bus_message_get_error (reply))
        answer.error = std::string (error->name) + ": " + (error->message != nullptr ? error->message : "");
    else
        answer.value = textOf (reply, member == "GetState");

    sd_bus_message_unref (reply);
    return answer;
}

// A request is words parted by spaces: "get Value.CurrentValue", "set Value.CurrentValue d 7", or
// another verb for a plain method call, as in "call Component.GetAccessibleAtPoint iiu 10 20 0". A
// string argument can therefore be one word only.
DesktopAccessibility::Answer DesktopAccessibility::ask (const std::string& path, const std::string& request)
{
    auto words = juce::StringArray::fromTokens (juce::String (request), " ", "");
    auto verb = words[0];
    // "Properties.Get" is D-Bus's own interface; the others are AT-SPI's.
    auto interface = words[1].upToLastOccurrenceOf (".", false, false).toStdString();
    auto member = words[1].fromLastOccurrenceOf (".", false, false).toStdString();

    if (interface == "Properties")
        interface = "org.freedesktop.DBus.Properties";

    auto fullInterface = "org.a11y.atspi." + interface;

    if (verb == "get")
        return call (path, "org.freedesktop.DBus.Properties", "Get", [&] (sd_bus_message* m)
                     { sd_bus_message_append (m, "ss", fullInterface.c_str(), member.c_str()); });

    // The arguments: a type letter, then the values ("d 7", "iiu 10 20 0", "s seven").
    auto types = words[2].toStdString();
    // The value for type letter i is word first + i: with "iiu 10 20 0" and first at 3, the u
    // takes word 5. A missing word reads as empty, which gives 0 for a number.
    auto append = [&] (sd_bus_message* m, int first)
    {
        for (size_t i = 0; i < types.size(); ++i)
        {
            auto value = words[first + (int) i];

            switch (types[i])
            {
                case 'd':
                    // As C reads it: "nan", "inf", "-0", "1e308".
                    sd_bus_message_append (m, "d", std::strtod (value.toRawUTF8(), nullptr));
                    break;
                case 'i':
                    sd_bus_message_append (m, "i", (int32_t) value.getIntValue());
                    break;
                case 'u':
                    // Read as signed and then converted, so "-1" is sent as 4294967295.
                    sd_bus_message_append (m, "u", (uint32_t) value.getIntValue());
                    break;
                case 'b':
                    sd_bus_message_append (m, "b", (int) (value == "true"));
                    break;
                default:
                    sd_bus_message_append (m, "s", value.toRawUTF8());
                    break;
            }
        }
    };

    if (verb == "set")
        return call (path, "org.freedesktop.DBus.Properties", "Set", [&] (sd_bus_message* m)
                     {
                         sd_bus_message_append (m, "ss", fullInterface.c_str(), member.c_str());
                         // Set takes its value inside a variant, which holds exactly one complete
                         // type, so a "set" request has one type letter.
                         sd_bus_message_open_container (m, 'v', types.c_str());
                         append (m, 3);
                         sd_bus_message_close_container (m); });

    return call (path, interface, member, [&] (sd_bus_message* m)
                 { append (m, 3); });
}

//==============================================================================
std::string DesktopAccessibility::textOf (sd_bus_message* m, bool statesAsNames)
{
    std::string text;

    // Peeking gives 0 at the end of the container being read, not only of the message, so the same
    // loop serves a whole reply and the inside of a struct or variant.
    while (sd_bus_message_peek_type (m, nullptr, nullptr) > 0)
        text += (text.empty() ? "" : " ") + textOfOne (m, statesAsNames);

    return text;
}

// Reads exactly one complete value and leaves the message just after it. The loops that call this
// rely on that to move on and to end.
std::string DesktopAccessibility::textOfOne (sd_bus_message* m, bool statesAsNames)
{
    char type = 0;
    const char* contents = nullptr;
    sd_bus_message_peek_type (m, &type, &contents);

    switch (type)
    {
        case 's':
        case 'o':
        {
            const char* s = nullptr;
            sd_bus_message_read_basic (m, type, &s);
            // The string belongs to the message; returning it makes the copy that outlives it.
            return s;
        }
        case 'b':
        {
            int b = 0;
            sd_bus_message_read_basic (m, 'b', &b);
            return b ? "true" : "false";
        }
        case 'd':
        {
            double d = 0;
            sd_bus_message_read_basic (m, 'd', &d);
            return number (d);
        }
        case 'i':
        {
            int32_t v = 0;
            sd_bus_message_read_basic (m, 'i', &v);
            return std::to_string (v);
        }
        case 'u':
        {
            uint32_t v = 0;
            sd_bus_message_read_basic (m, 'u', &v);
            return std::to_string (v);
        }
        case 'n':
        {
            int16_t v = 0;
            sd_bus_message_read_basic (m, 'n', &v);
            return std::to_string (v);
        }
        case 'v':
        {
            // A variant leaves no trace in the text: what it holds is shown as if it stood there
            // alone.
            sd_bus_message_enter_container (m, 'v', contents);
            auto inner = textOf (m, statesAsNames);
            sd_bus_message_exit_container (m);
            return inner;
        }
        case 'r':
        {
            auto signature = std::string (contents);

            // A reference to an object: the object, as a reader names it.
            if (signature == "so")
            {
                const char *name = nullptr, *path = nullptr;
                sd_bus_message_read (m, "(so)", &name, &path);
                // Naming the object sends further calls and runs the loop in the middle of reading
                // this message, so the caller has to hold its reference until the text is
                // complete.
                return std::string (path) == Atspi::nullPath ? "null" : labelOf (path);
            }

            sd_bus_message_enter_container (m, 'r', contents);
            auto inner = textOf (m, statesAsNames);
            sd_bus_message_exit_container (m);
            return "(" + inner + ")";
        }
        case 'a':
        {
            auto signature = std::string (contents);
            std::string items;
            sd_bus_message_enter_container (m, 'a', contents);

            if (statesAsNames && signature == "u")
            {
                // A state set: the names of the states in it.
                uint32_t bits = 0;

                // Each word covers 32 states, lowest bit first: bit 3 of the second word is state
                // 1 * 32 + 3 = 35.
                for (uint32_t word = 0; sd_bus_message_read (m, "u", &bits) > 0; ++word)
                    for (uint32_t b = 0; b < 32; ++b)
                        if ((bits & (1u << b)) != 0)
                            items += (items.empty() ? "" : " ") + std::string (Atspi::nameOf ((Atspi::State) (word * 32 + b)));
            }
            else if (signature[0] == '{')
            {
                // Entering a dictionary entry needs its signature without the braces: "{sv}" is
                // entered as "sv".
                while (sd_bus_message_enter_container (m, 'e', signature.substr (1, signature.size() - 2).c_str()) > 0)
                {
                    // Key and value come from the same reading position, so the key is read in a
                    // statement of its own, before the value.
                    auto key = textOfOne (m, statesAsNames);
                    items += (items.empty() ? "" : ", ") + key + ": " + textOfOne (m, statesAsNames);
                    sd_bus_message_exit_container (m);
                }
            }
            else
            {
                while (sd_bus_message_peek_type (m, nullptr, nullptr) > 0)
                    items += (items.empty() ? "" : ", ") + textOfOne (m, statesAsNames);
            }

            sd_bus_message_exit_container (m);
            return "[" + items + "]";
        }
        default:
            // Skipping the value moves the reading position past it; without that the loop in
            // textOf would meet the same value for ever.
            sd_bus_message_skip (m, nullptr);
            return "?";
    }
}

/** A long name (a text called what it says) by its start: "This application allows the user to set...". */
static std::string shortened (const std::string& name)
{
    return name.size() <= 40 ? name : juce::String (name.substr (0, 40)).trimEnd().toStdString() + "...";
}

// Role and name, as in "button 'Refresh'", asked anew each time and remembered. An object that no
// longer answers keeps its last known label, so an event about something just removed can still be
// read. One that was never labelled is shown by its path.
std::string DesktopAccessibility::labelOf (const std::string& path)
{
    auto role = call (path, "Accessible", "GetRoleName");
    auto name = call (path, "org.freedesktop.DBus.Properties", "Get", [] (sd_bus_message* m)
                      { sd_bus_message_append (m, "ss", Atspi::accessibleInterface, "Name"); });

    if (role.error.empty() && name.error.empty())
        labels[path] = role.value + " " + inQuotes (shortened (name.value));

    if (auto known = labels.find (path); known != labels.end())
        return known->second;

    return path;
}

// Searches depth first, a parent before its children, and gives the path of the first match, or an
// empty string. The label has to be in labelOf's form, so a name over 40 long is given by its
// shortened start with "...".
std::string DesktopAccessibility::find (const std::string& label)
{
    std::function<std::string (const std::string&)> search = [&] (const std::string& path) -> std::string
    {
        if (labelOf (path) == label)
            return path;

        for (auto& child : childrenOf (path))
            if (auto found = search (child); ! found.empty())
                return found;

        return {};
    };

    return search (Atspi::rootPath);
}

void DesktopAccessibility::readTree (const std::string& path, int depth, std::vector<std::string>& lines)
{
    auto line = std::string ((size_t) depth * 2, ' ') + labelOf (path);
    auto states = call (path, "Accessible", "GetState");
    line += " " + states.value;

    // Asked of every object: an error is how one without a value shows itself, and its line then
    // simply has no value part.
    auto value = call (path, "org.freedesktop.DBus.Properties", "Get", [] (sd_bus_message* m)
                       { sd_bus_message_append (m, "ss", Atspi::valueInterface, "CurrentValue"); });

    if (value.error.empty())
        line += " value " + value.value;

    auto relations = call (path, "Accessible", "GetRelationSet");

    if (relations.error.empty() && relations.value != "[]")
    {
        // textOf has written a relation as its number and its targets, "(1 [...])". The numbers 1,
        // 2 and 5 are put into words; any other relation keeps its number.
        auto named = juce::String (relations.value).replace ("(1 [", "(label-for [").replace ("(2 [", "(labelled-by [").replace ("(5 [", "(member-of [");
        line += " " + named.toStdString();
    }

    lines.push_back (line);

    for (auto& child : childrenOf (path))
        readTree (child, depth + 1, lines);
}

// Reads the reply itself instead of using call, whose text would hold labels where the paths are
// needed. A failed request gives an empty list, just as an object without children does.
std::vector<std::string> DesktopAccessibility::childrenOf (const std::string& path)
{
    std::vector<std::string> children;
    sd_bus_message* request = nullptr;

    sd_bus_message_new_method_call (bus->get(), &request, application.c_str(), path.c_str(), Atspi::accessibleInterface, "GetChildren");
    auto* reply = replyTo (request);

    if (reply != nullptr && ! sd_bus_message_is_method_error (reply, nullptr) && sd_bus_message_enter_container (reply, 'a', "(so)") > 0)
    {
        const char *name = nullptr, *childPath = nullptr;

        while (sd_bus_message_read (reply, "(so)", &name, &childPath) > 0)
            children.push_back (childPath);
    }

    sd_bus_message_unref (reply);
    return children;
}

std::vector<std::string> DesktopAccessibility::readTree()
{
    std::vector<std::string> lines;
    readTree (Atspi::rootPath, 0, lines);
    return lines;
}

//==============================================================================
int DesktopAccessibility::onSignal (sd_bus_message* m, void* self, sd_bus_error*)
{
    // Copies what it needs out of the message and asks nothing back: labelOf waits for replies,
    // and sd-bus refuses to process messages from within a handler. The paths are turned into
    // labels later, in takeEvents.
    auto& desktop = *static_cast<DesktopAccessibility*> (self);
    Heard h;
    h.path = sd_bus_message_get_path (m);
    h.interface = sd_bus_message_get_interface (m);
    h.member = sd_bus_message_get_member (m);

    if (h.interface == Atspi::cacheInterface)
    {
        // The object added or removed is the first reference.
        sd_bus_message_enter_container (m, 'r', nullptr);
        const char *name = nullptr, *path = nullptr;

        // An added object arrives as a struct that begins with its reference, so there is one more
        // level to enter. Otherwise the struct already entered is the reference itself.
        if (h.member == "AddAccessible")
            sd_bus_message_enter_container (m, 'r', "so");

        sd_bus_message_read (m, "so", &name, &path);
        h.value = path;
    }
    else
    {
        const char* detail = nullptr;
        int32_t detail1 = 0, detail2 = 0;
        sd_bus_message_read (m, "sii", &detail, &detail1, &detail2);
        h.detail = detail;
        h.detail1 = detail1;

        char type = 0;
        const char* contents = nullptr;
        // The variant's content type decides how the value is read: a reference is kept as its
        // path, a number or a string as text. With any other type the value stays empty.
        sd_bus_message_peek_type (m, &type, &contents);
        sd_bus_message_enter_container (m, 'v', contents);

        if (std::string (contents) == "(so)")
        {
            const char *name = nullptr, *path = nullptr;
            sd_bus_message_read (m, "(so)", &name, &path);
            h.value = path;
        }
        else if (std::string (contents) == "d")
        {
            double d = 0;
            sd_bus_message_read (m, "d", &d);
            h.value = number (d);
        }
        else if (std::string (contents) == "s")
        {
            const char* s = nullptr;
            sd_bus_message_read (m, "s", &s);
            h.value = s;
        }
    }

    desktop.heard.push_back (h);
    return 0;
}

std::vector<std::string> DesktopAccessibility::takeEvents()
{
    // The application announces on the next turn of its loop; then one call
    // answered says all it sent before has arrived.
    deliverQueuedMessages (3);
    call (Atspi::rootPath, "org.freedesktop.DBus.Peer", "Ping");

    std::vector<std::string> events;

    // The list is emptied before it is walked, because labelOf runs the loop and onSignal may add
    // to heard meanwhile. What arrives then is left for the next call.
    for (auto& h : std::exchange (heard, {}))
    {
        // Cache and focus events are recorded but left out of the result.
        if (h.interface == Atspi::cacheInterface || h.interface == Atspi::focusEvents)
            continue;

        // The label is asked for now, not when the event came, so after a change of name even the
        // earlier events show the new one.
        auto who = labelOf (h.path) + ": ";

        // With the label first, "accessible-name" becomes "name 'Refresh'" by dropping all up to
        // the first hyphen, and a value change stands without quotes. The tests by member come
        // before the one for window events, so a member named here is worded the same whichever
        // interface sent it.
        if (h.member == "StateChanged")
            events.push_back (who + h.detail + (h.detail1 != 0 ? " on" : " off"));
        else if (h.member == "PropertyChange")
            events.push_back (who + h.detail.substr (h.detail.find ('-') + 1) + " " + (h.detail == "accessible-value" ? h.value : inQuotes (h.value)));
        else if (h.member == "ChildrenChanged")
            events.push_back (who + h.detail + " " + labelOf (h.value) + " at " + std::to_string (h.detail1));
        else if (h.member == "TextChanged")
            events.push_back (who + "text " + h.detail + " " + inQuotes (h.value));
        else if (h.interface == Atspi::windowEvents)
            events.push_back (who + "window " + juce::String (h.member).toLowerCase().toStdString());
        else
            events.push_back (who + h.member + " " + h.detail + " " + h.value);
    }

    return events;
}
