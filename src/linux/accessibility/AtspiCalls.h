#pragma once

#include "AtspiServer.h"
#include "linux/bus/BusVtable.h"

#include <optional>

/** What the AT-SPI interfaces' callbacks share: the object a call is for,
    found from its path each time, the replies and the errors.
*/
namespace AtspiCalls
{
struct Target
{
    AtspiServer& server;
    AccessibleTree& tree;
    AccessibleTree::Id id;
};

/** The object at the path, if it is still there; else an error for the caller. */
std::optional<Target> targetOf (const char* path, void* server, sd_bus_error* error);

inline std::optional<Target> targetOf (sd_bus_message* call, void* server, sd_bus_error* error)
{
    return targetOf (sd_bus_message_get_path (call), server, error);
}

int invalidArgs (sd_bus_error* error, const juce::String& reason);

/** Replies to a call with what append adds. */
int reply (sd_bus_message* call, const std::function<void (sd_bus_message*)>& append);

/** Attributes as AT-SPI sends them, a{ss}. */
inline void appendAttributes (sd_bus_message* m, const juce::StringPairArray& attributes)
{
    sd_bus_message_open_container (m, 'a', "{ss}");

    for (auto& key : attributes.getAllKeys())
        sd_bus_message_append (m, "{ss}", key.toRawUTF8(), attributes[key].toRawUTF8());

    sd_bus_message_close_container (m);
}

/** A number as a person writes it: 10, not 10.0. */
juce::String numberText (double value);

// The vtables of the interfaces, each in the file that answers it.
const sd_bus_vtable* accessibleVtable();
const sd_bus_vtable* applicationVtable();
const sd_bus_vtable* cacheVtable();
const sd_bus_vtable* componentVtable();
const sd_bus_vtable* actionVtable();
const sd_bus_vtable* valueVtable();
const sd_bus_vtable* textVtable();
const sd_bus_vtable* tableCellVtable();
const sd_bus_vtable* collectionVtable();
} // namespace AtspiCalls
