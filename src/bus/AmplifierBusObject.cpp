/*
 * Exposes an amplifier link as a D-Bus object through sd-bus. The constructor builds a table of
 * properties and methods, and sd-bus calls the static handlers in it, passing the object back as
 * their untyped self pointer. Reads come straight from the link; writes and method calls are
 * checked first and then handed to it. Outgoing signals take a separate path: the link's listener
 * callbacks compare its state with the last announced copy and name only the properties that
 * differ.
 */
#include "AmplifierBusObject.h"

#include "bus/BusNames.h"
#include "linux/bus/BusVtable.h"

#include <systemd/sd-bus.h>

#include <vector>

namespace
{
using namespace AmplifierParameters;

int invalid (sd_bus_error* error, const juce::String& reason)
{
    // Copies the text, so the temporary string may go, and returns a negative errno that a handler
    // can pass straight back to sd-bus as its failure.
    return sd_bus_error_set (error, SD_BUS_ERROR_INVALID_ARGS, reason.toRawUTF8());
}

juce::String notALevel (const juce::String& what, int32_t value)
{
    return what + " is " + levelRangeInWords() + ", not " + juce::String (value);
}

/** What a caller sent, quoted; a long text shortened, so that an answer stays short whatever was sent. */
juce::String quoted (const char* text)
{
    constexpr int longest = 40;
    auto sent = juce::String (juce::CharPointer_UTF8 (text));
    // Counts characters, not bytes: 40 are quoted whole, while 41 become the first 40, a closing
    // quote and then the dots.
    return "\"" + (sent.length() > longest ? sent.substring (0, longest) + "\"..." : sent + "\"");
}

juce::String notAMode (const juce::String& what, const char* text)
{
    return what + " is " + modeWordsInWords() + ", not " + quoted (text);
}

const Mode* modeNamed (const char* text) { return findMode (juce::String (juce::CharPointer_UTF8 (text))); }

BUS_BEGIN_VTABLE
} // namespace

AmplifierBusObject::AmplifierBusObject (BusConnection& b, AmplifierLink& link)
    : bus (b)
    , amplifier (link)
    , announcedRouting (link.getRouting())
    , announcedPort (link.getOpenPortName())
{
    // The mode, a property for each of the amplifier's levels, the port, and the methods.
    static const auto vtable = []
    {
        // Static because sd-bus keeps a pointer to the table instead of copying it, so the entries
        // must outlive the registered object. The start entry has to come first and the end entry
        // last, with the level properties between them.
        std::vector<sd_bus_vtable> entries {
            SD_BUS_VTABLE_START (0),
            SD_BUS_WRITABLE_PROPERTY (modeProperty, "s", getProperty, setProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        };

        for (auto& level : levels)
            entries.push_back (SD_BUS_WRITABLE_PROPERTY (level.property, "i", getProperty, setProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE));

        const sd_bus_vtable rest[] = {
            SD_BUS_PROPERTY (portProperty, "s", getProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
            SD_BUS_METHOD_WITH_NAMES (setRoutingCall, "sai", SD_BUS_PARAM (mode) SD_BUS_PARAM (levels), "s", SD_BUS_PARAM (port), setRouting, 0),
            SD_BUS_METHOD_WITH_NAMES (applyCall, "", , "s", SD_BUS_PARAM (port), apply, 0),
            SD_BUS_VTABLE_END
        };

        entries.insert (entries.end(), std::begin (rest), std::end (rest));
        return entries;
    }();

    // The property entries have offset 0, so their handlers get this very pointer as self.
    object = bus.addObject (BusNames::objectPath, BusNames::interface, vtable.data(), this);

    amplifier.addListener (this);
}

BUS_END_VTABLE

AmplifierBusObject::~AmplifierBusObject()
{
    // Runs before the members are destroyed, so no callback can announce on an object that is half
    // gone.
    amplifier.removeListener (this);
}

//==============================================================================
void AmplifierBusObject::amplifierRoutingChanged() { announceChanges(); }
void AmplifierBusObject::amplifierPortsListed() { announceChanges(); }
void AmplifierBusObject::amplifierConnectionChanged() { announceChanges(); }

void AmplifierBusObject::announceChanges()
{
    // All three callbacks end in this comparison, so one that changed neither routing nor port
    // sends nothing.
    auto& routing = amplifier.getRouting();
    auto port = amplifier.getOpenPortName();
    std::vector<const char*> changed;

    if (routing.stereoMode != announcedRouting.stereoMode)
        changed.push_back (modeProperty);

    for (auto& level : levels)
        if (routing.*level.field != announcedRouting.*level.field)
            changed.push_back (level.property);

    if (port != announcedPort)
        changed.push_back (portProperty);

    announcedRouting = routing;
    announcedPort = port;

    if (changed.empty())
        return;

    // The list ends at the null pointer. It carries names only: sd-bus calls getProperty for each
    // value while building the signal, so the link must already hold the new state.
    changed.push_back (nullptr);
    sd_bus_emit_properties_changed_strv (bus.get(), BusNames::objectPath, BusNames::interface, const_cast<char**> (changed.data()));
    bus.watch();
}

//==============================================================================
int AmplifierBusObject::getProperty (sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* self, sd_bus_error*)
{
    auto& amplifier = static_cast<AmplifierBusObject*> (self)->amplifier;
    auto name = juce::String (property);

    if (name == modeProperty)
        return sd_bus_message_append (reply, "s", modeOf (amplifier.getRouting().stereoMode).word);

    if (name == portProperty)
        return sd_bus_message_append (reply, "s", amplifier.getOpenPortName().toRawUTF8());

    // The cast matters because "i" takes exactly 32 bits from the variable arguments.
    for (auto& level : levels)
        if (name == level.property)
            return sd_bus_message_append (reply, "i", (int32_t) amplifier.getLevel (level.level));

    return -EINVAL;
}

int AmplifierBusObject::setProperty (sd_bus*, const char*, const char*, const char* property, sd_bus_message* value, void* self, sd_bus_error* error)
{
    auto& amplifier = static_cast<AmplifierBusObject*> (self)->amplifier;
    auto name = juce::String (property);

    if (name == modeProperty)
    {
        const char* text = nullptr;

        // The text belongs to the message: it is not freed here and must not be kept after the
        // call.
        if (auto read = sd_bus_message_read (value, "s", &text); read < 0)
            return read;

        auto* mode = modeNamed (text);

        if (mode == nullptr)
            return invalid (error, notAMode (modeProperty, text));

        // The signal is left to the listener callbacks; returning 0 lets sd-bus answer the caller.
        amplifier.setMode (mode->stereoMode);
        return 0;
    }

    for (auto& level : levels)
    {
        if (name != level.property)
            continue;

        int32_t decibels = 0;

        if (auto read = sd_bus_message_read (value, "i", &decibels); read < 0)
            return read;

        if (! isLevel (decibels))
            return invalid (error, notALevel (level.property, decibels));

        amplifier.setLevel (level.level, decibels);
        return 0;
    }

    return -EINVAL;
}

int AmplifierBusObject::setRouting (sd_bus_message* call, void* self, sd_bus_error* error)
{
    auto& amplifier = static_cast<AmplifierBusObject*> (self)->amplifier;
    const char* text = nullptr;
    const void* given = nullptr;
    size_t size = 0;

    if (auto read = sd_bus_message_read (call, "s", &text); read < 0)
        return read;

    // Arguments are read in signature order, the mode before the array. The size comes back in
    // bytes, so 12 means three levels.
    if (auto read = sd_bus_message_read_array (call, 'i', &given, &size); read < 0)
        return read;

    auto* mode = modeNamed (text);

    if (mode == nullptr)
        return invalid (error, notAMode ("The mode", text));

    auto count = size / sizeof (int32_t);
    auto* values = static_cast<const int32_t*> (given);

    if (count > levelsOf (mode->stereoMode).size())
        return invalid (error, juce::String (mode->word) + " takes at most " + levelsInWords (mode->stereoMode) + ", not " + juce::String ((int) count));

    // Every value is checked before the link is touched, so one bad level refuses the whole call.
    // An empty array passes and gives withMode no levels.
    for (size_t i = 0; i < count; ++i)
        if (! isLevel (values[i]))
            return invalid (error, notALevel ("A level", values[i]));

    auto routing = withMode (amplifier.getRouting(), mode->stereoMode, std::vector<int> (values, values + count));
    amplifier.setRouting (routing);
    // The port is asked for after the routing is set, so the answer reflects the link's state at
    // that point.
    return sd_bus_reply_method_return (call, "s", amplifier.getOpenPortName().toRawUTF8());
}

int AmplifierBusObject::apply (sd_bus_message* call, void* self, sd_bus_error*)
{
    auto& amplifier = static_cast<AmplifierBusObject*> (self)->amplifier;

    // Hands the link the routing it already holds, by the same call that setRouting uses.
    amplifier.setRouting (amplifier.getRouting());
    return sd_bus_reply_method_return (call, "s", amplifier.getOpenPortName().toRawUTF8());
}
