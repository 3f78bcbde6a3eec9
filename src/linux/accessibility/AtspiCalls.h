#pragma once

#include "AtspiServer.h"
#include "linux/bus/BusVtable.h"

#include <optional>
#include <vector>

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

/** Replies with a reference to an object, (so). */
inline int replyWithReference (sd_bus_message* call, const Target& target, AccessibleTree::Id id)
{
    return reply (call, [&] (sd_bus_message* m)
                  { target.server.appendReference (m, id); });
}

/** References to objects, a(so). */
inline void appendReferences (sd_bus_message* m, const AtspiServer& server, const std::vector<AccessibleTree::Id>& ids)
{
    sd_bus_message_open_container (m, 'a', "(so)");

    for (auto id : ids)
        server.appendReference (m, id);

    sd_bus_message_close_container (m);
}

/** A set of states as GetState gives it, au: the low 32 states, then the high. */
inline void appendStates (sd_bus_message* m, Atspi::StateSet states)
{
    sd_bus_message_append (m, "au", 2, (uint32_t) (states & 0xffffffffu), (uint32_t) (states >> 32));
}

/** Names, as. */
inline void appendStrings (sd_bus_message* m, const juce::StringArray& strings)
{
    sd_bus_message_open_container (m, 'a', "s");

    for (auto& s : strings)
        sd_bus_message_append (m, "s", s.toRawUTF8());

    sd_bus_message_close_container (m);
}

/** Attributes as AT-SPI sends them, a{ss}. */
inline void appendAttributes (sd_bus_message* m, const juce::StringPairArray& attributes)
{
    sd_bus_message_open_container (m, 'a', "{ss}");

    for (auto& key : attributes.getAllKeys())
        sd_bus_message_append (m, "{ss}", key.toRawUTF8(), attributes[key].toRawUTF8());

    sd_bus_message_close_container (m);
}

/** The kind of coordinates a call names: 0 the screen, 1 the window, 2 the parent. */
inline std::optional<AccessibleTree::Coordinates> coordinatesOf (uint32_t type)
{
    if (type > (uint32_t) AccessibleTree::Coordinates::parent)
        return {};

    return (AccessibleTree::Coordinates) type;
}

/** The object and everything below it, each before its children, in their order. */
template<typename Visit>
void forEachInSubtree (const AccessibleTree& tree, AccessibleTree::Id id, Visit&& visit)
{
    visit (id);

    for (auto child : tree.getChildren (id))
        forEachInSubtree (tree, child, visit);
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
