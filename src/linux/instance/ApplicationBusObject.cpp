/*
 * Serves the org.freedesktop.Application methods on the program's bus object. The constructor
 * registers a method table with this as its user data, and sd-bus hands that pointer back to the
 * static handlers as self. activate reads the startup id out of the message, tells the listener
 * and then replies; open and activateAction answer with an error that names the program. A
 * handler's negative result makes sd-bus send the caller an error.
 */
#include "ApplicationBusObject.h"

#include "linux/bus/BusVtable.h"

namespace
{
/** The startup id in Activate's platform data: desktop-startup-id, else the
    activation-token that newer launchers also send; any other entry is passed over.
*/
int readStartupId (sd_bus_message* call, juce::String& startupId)
{
    juce::String token;

    if (auto result = sd_bus_message_enter_container (call, 'a', "{sv}"); result < 0)
        return result;

    for (;;)
    {
        auto result = sd_bus_message_enter_container (call, 'e', "sv");

        if (result < 0)
            return result;

        // Zero means that the array has no further entry.
        if (result == 0)
            break;

        const char* key = nullptr;
        const char* contents = nullptr;

        // The peek tells the type inside the variant without moving the read position.
        if ((result = sd_bus_message_read (call, "s", &key)) < 0 || (result = sd_bus_message_peek_type (call, nullptr, &contents)) < 0)
            return result;

        auto name = juce::String (juce::CharPointer_UTF8 (key));
        const char* text = nullptr;

        // A known key with another type is skipped like an unknown one; reading it as a string
        // would fail the whole call.
        if ((name == "desktop-startup-id" || name == "activation-token") && juce::String (contents) == "s")
            result = sd_bus_message_read (call, "v", "s", &text);
        else
            result = sd_bus_message_skip (call, "v");

        // Each entry has to be left before the next can be entered.
        if (result < 0 || (result = sd_bus_message_exit_container (call)) < 0)
            return result;

        // Copied, because text points into the message.
        if (text != nullptr)
            (name == "desktop-startup-id" ? startupId : token) = juce::String (juce::CharPointer_UTF8 (text));
    }

    if (startupId.isEmpty())
        startupId = token;

    return sd_bus_message_exit_container (call);
}

BUS_BEGIN_VTABLE
} // namespace

ApplicationBusObject::ApplicationBusObject (BusConnection& bus, Listener& l, const ProgramIdentity& program)
    : listener (l)
    , programName (program.name)
{
    // Static, because sd-bus keeps a pointer to the table and does not copy it.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_METHOD_WITH_NAMES ("Activate", "a{sv}", SD_BUS_PARAM (platform_data), "", , activate, 0),
        SD_BUS_METHOD_WITH_NAMES ("Open", "asa{sv}", SD_BUS_PARAM (uris) SD_BUS_PARAM (platform_data), "", , open, 0),
        SD_BUS_METHOD_WITH_NAMES ("ActivateAction", "sava{sv}", SD_BUS_PARAM (action_name) SD_BUS_PARAM (parameter) SD_BUS_PARAM (platform_data), "", , activateAction, 0),
        SD_BUS_VTABLE_END
    };

    object = bus.addObject (program.objectPath.toRawUTF8(), interfaceName, vtable, this);
}

BUS_END_VTABLE

ApplicationBusObject::~ApplicationBusObject() = default;

int ApplicationBusObject::activate (sd_bus_message* call, void* self, sd_bus_error*)
{
    juce::String startupId;

    if (auto result = readStartupId (call, startupId); result < 0)
        return result;

    // Answered once the window has been asked for: the caller then knows the request is out.
    static_cast<ApplicationBusObject*> (self)->listener.activationRequested (startupId);
    return sd_bus_reply_method_return (call, "");
}

int ApplicationBusObject::open (sd_bus_message*, void* self, sd_bus_error* error)
{
    auto reason = static_cast<ApplicationBusObject*> (self)->programName + " opens no files";
    // Sets the error and returns a matching negative number, which sd-bus turns into the reply.
    return sd_bus_error_set (error, SD_BUS_ERROR_NOT_SUPPORTED, reason.toRawUTF8());
}

int ApplicationBusObject::activateAction (sd_bus_message* call, void* self, sd_bus_error* error)
{
    const char* action = nullptr;
    sd_bus_message_read (call, "s", &action);

    // action stays null if the read fails, and the reason then quotes an empty name.
    auto reason = static_cast<ApplicationBusObject*> (self)->programName + " has no action \"" + juce::String (juce::CharPointer_UTF8 (action != nullptr ? action : "")) + "\"";
    return sd_bus_error_set (error, SD_BUS_ERROR_NOT_SUPPORTED, reason.toRawUTF8());
}
