#include "AmplifierBusObject.h"

#include "bus/BusNames.h"

#include <systemd/sd-bus.h>

#include <optional>

namespace
{
struct LevelProperty
{
    const char* name;
    AmplifierLink::Level level;
};

const LevelProperty levelProperties[] = {
    { "MixLevel", AmplifierLink::Level::mix },
    { "Channel1Level", AmplifierLink::Level::channel1 },
    { "Channel2Level", AmplifierLink::Level::channel2 },
};

const char* nameOfMode (bool stereoMode) { return stereoMode ? "stereo" : "split"; }

/** "stereo" is true, "split" false; anything else is no mode. */
std::optional<bool> modeNamed (const char* text)
{
    if (juce::String (juce::CharPointer_UTF8 (text)) == "stereo")
        return true;

    if (juce::String (juce::CharPointer_UTF8 (text)) == "split")
        return false;

    return {};
}

bool isLevel (int32_t value)
{
    return value >= AmplifierParameters::minLevel && value <= AmplifierParameters::maxLevel;
}

int invalid (sd_bus_error* error, const juce::String& reason)
{
    return sd_bus_error_set (error, SD_BUS_ERROR_INVALID_ARGS, reason.toRawUTF8());
}

juce::String notALevel (const juce::String& what, int32_t value)
{
    return what + " is a whole number of dB from " + juce::String (AmplifierParameters::minLevel) + " to " + juce::String (AmplifierParameters::maxLevel) + ", not " + juce::String (value);
}

/** What a caller sent, quoted; a long text shortened, so that an answer stays short whatever was sent. */
juce::String quoted (const char* text)
{
    constexpr int longest = 40;
    auto sent = juce::String (juce::CharPointer_UTF8 (text));
    return "\"" + (sent.length() > longest ? sent.substring (0, longest) + "\"..." : sent + "\"");
}

juce::String notAMode (const juce::String& what, const char* text)
{
    return what + " is \"stereo\" or \"split\", not " + quoted (text);
}

// The vtable's macros use C's designated initialisers.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wpedantic", "-Wc99-designator", "-Wc++20-designator", "-Wmissing-field-initializers")
} // namespace

AmplifierBusObject::AmplifierBusObject (BusConnection& b, AmplifierLink& link)
    : bus (b)
    , amplifier (link)
    , announcedRouting (link.getRouting())
    , announcedPort (link.getOpenPortName())
{
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_WRITABLE_PROPERTY ("Mode", "s", getProperty, setProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_WRITABLE_PROPERTY ("MixLevel", "i", getProperty, setProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_WRITABLE_PROPERTY ("Channel1Level", "i", getProperty, setProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_WRITABLE_PROPERTY ("Channel2Level", "i", getProperty, setProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_PROPERTY ("Port", "s", getProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_METHOD_WITH_NAMES ("SetRouting", "sai", SD_BUS_PARAM (mode) SD_BUS_PARAM (levels), "s", SD_BUS_PARAM (port), setRouting, 0),
        SD_BUS_METHOD_WITH_NAMES ("Apply", "", , "s", SD_BUS_PARAM (port), apply, 0),
        SD_BUS_VTABLE_END
    };

    object = bus.addObject (BusNames::objectPath, BusNames::interface, vtable, this);

    amplifier.addListener (this);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

AmplifierBusObject::~AmplifierBusObject()
{
    amplifier.removeListener (this);
}

//==============================================================================
void AmplifierBusObject::amplifierRoutingChanged() { announceChanges(); }
void AmplifierBusObject::amplifierPortsListed() { announceChanges(); }
void AmplifierBusObject::amplifierConnectionChanged() { announceChanges(); }

void AmplifierBusObject::announceChanges()
{
    auto& routing = amplifier.getRouting();
    auto port = amplifier.getOpenPortName();
    std::vector<const char*> changed;

    if (routing.stereoMode != announcedRouting.stereoMode)
        changed.push_back ("Mode");

    for (auto& property : levelProperties)
        if (amplifier.getLevel (property.level) != AmplifierLink::levelOf (announcedRouting, property.level))
            changed.push_back (property.name);

    if (port != announcedPort)
        changed.push_back ("Port");

    announcedRouting = routing;
    announcedPort = port;

    if (changed.empty())
        return;

    changed.push_back (nullptr);
    sd_bus_emit_properties_changed_strv (bus.get(), BusNames::objectPath, BusNames::interface, const_cast<char**> (changed.data()));
    bus.watch();
}

//==============================================================================
int AmplifierBusObject::getProperty (sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* self, sd_bus_error*)
{
    auto& amplifier = static_cast<AmplifierBusObject*> (self)->amplifier;
    auto name = juce::String (property);

    if (name == "Mode")
        return sd_bus_message_append (reply, "s", nameOfMode (amplifier.getRouting().stereoMode));

    if (name == "Port")
        return sd_bus_message_append (reply, "s", amplifier.getOpenPortName().toRawUTF8());

    for (auto& level : levelProperties)
        if (name == level.name)
            return sd_bus_message_append (reply, "i", (int32_t) amplifier.getLevel (level.level));

    return -EINVAL;
}

int AmplifierBusObject::setProperty (sd_bus*, const char*, const char*, const char* property, sd_bus_message* value, void* self, sd_bus_error* error)
{
    auto& amplifier = static_cast<AmplifierBusObject*> (self)->amplifier;
    auto name = juce::String (property);

    if (name == "Mode")
    {
        const char* text = nullptr;

        if (auto read = sd_bus_message_read (value, "s", &text); read < 0)
            return read;

        auto mode = modeNamed (text);

        if (! mode.has_value())
            return invalid (error, notAMode ("Mode", text));

        amplifier.setMode (*mode);
        return 0;
    }

    for (auto& level : levelProperties)
    {
        if (name != level.name)
            continue;

        int32_t decibels = 0;

        if (auto read = sd_bus_message_read (value, "i", &decibels); read < 0)
            return read;

        if (! isLevel (decibels))
            return invalid (error, notALevel (level.name, decibels));

        amplifier.setLevel (level.level, decibels);
        return 0;
    }

    return -EINVAL;
}

int AmplifierBusObject::setRouting (sd_bus_message* call, void* self, sd_bus_error* error)
{
    auto& amplifier = static_cast<AmplifierBusObject*> (self)->amplifier;
    const char* text = nullptr;
    const void* levels = nullptr;
    size_t size = 0;

    if (auto read = sd_bus_message_read (call, "s", &text); read < 0)
        return read;

    if (auto read = sd_bus_message_read_array (call, 'i', &levels, &size); read < 0)
        return read;

    auto mode = modeNamed (text);

    if (! mode.has_value())
        return invalid (error, notAMode ("The mode", text));

    auto count = size / sizeof (int32_t);
    auto* values = static_cast<const int32_t*> (levels);

    if (count > AmplifierParameters::levelsOf (*mode))
        return invalid (error, *mode ? "stereo takes at most one level, Stereo Mix's, not " + juce::String ((int) count) : "split takes at most two levels, channel 1's and channel 2's, not " + juce::String ((int) count));

    for (size_t i = 0; i < count; ++i)
        if (! isLevel (values[i]))
            return invalid (error, notALevel ("A level", values[i]));

    auto routing = AmplifierParameters::withMode (amplifier.getRouting(), *mode, std::vector<int> (values, values + count));
    amplifier.setRouting (routing);
    return sd_bus_reply_method_return (call, "s", amplifier.getOpenPortName().toRawUTF8());
}

int AmplifierBusObject::apply (sd_bus_message* call, void* self, sd_bus_error*)
{
    auto& amplifier = static_cast<AmplifierBusObject*> (self)->amplifier;

    amplifier.setRouting (amplifier.getRouting());
    return sd_bus_reply_method_return (call, "s", amplifier.getOpenPortName().toRawUTF8());
}
