/*
 * Puts the tree of accessible objects on the bus and sends its signals. The constructor registers
 * one table for each interface beneath a common path, and for an incoming call findObject decides
 * whether the object at that path answers the interface. The callback then gets this server as
 * userdata and resolves the path again through targetOf. Ids and paths convert with pathOf and
 * idOfPath, which yields none for an id the tree no longer has. Going out, emit and the cache
 * signals build their messages through sendSignal. Until setDesktop has been called, the root's
 * parent is sent as the null reference.
 */
#include "AtspiServer.h"

#include "AtspiCalls.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace
{
using Id = AccessibleTree::Id;

// Holds the function that returns the table, not the table itself, as each table is a static
// inside its function.
struct Registered
{
    const char* interface;
    const sd_bus_vtable* (*vtable)();
};

// A new interface needs its entry here and also its name in the tree's getInterfaces, since
// findObject turns away calls for a name the object doesn't list. The cache is not among these, as
// it answers at one path of its own.
const Registered objectInterfaces[] = {
    { Atspi::accessibleInterface, AtspiCalls::accessibleVtable },
    { Atspi::applicationInterface, AtspiCalls::applicationVtable },
    { Atspi::componentInterface, AtspiCalls::componentVtable },
    { Atspi::actionInterface, AtspiCalls::actionVtable },
    { Atspi::valueInterface, AtspiCalls::valueVtable },
    { Atspi::textInterface, AtspiCalls::textVtable },
    { Atspi::tableCellInterface, AtspiCalls::tableCellVtable },
    { Atspi::collectionInterface, AtspiCalls::collectionVtable },
};

/** The table with its methods and writable properties open to any caller
    sd-bus lets through: the connection has let through only the user's own
    (BusConnection's caller check, which asks once a caller), where sd-bus
    would ask the bus daemon for each call's sender, waiting for the answer.
*/
const sd_bus_vtable* unprivileged (const sd_bus_vtable* table)
{
    // sd-bus keeps pointing at a registered table, so the copies live as long as the program.
    // Entries of a std::map stay where they are when others are added, so pointers returned
    // earlier remain valid.
    static std::map<const sd_bus_vtable*, std::vector<sd_bus_vtable>> copies;
    auto& copy = copies[table];

    // Empty means a table not met before, since a finished copy holds at least its end entry.
    if (copy.empty())
    {
        // The table carries no length: the loop stops at the end entry, after copying it, because
        // sd-bus looks for it too. The table for cells gives seven entries, of which
        // GetRowColumnSpan alone gets the flag.
        for (auto* entry = table;; ++entry)
        {
            copy.push_back (*entry);

            if (entry->type == _SD_BUS_VTABLE_METHOD || entry->type == _SD_BUS_VTABLE_WRITABLE_PROPERTY)
                copy.back().flags |= SD_BUS_VTABLE_UNPRIVILEGED;

            if (entry->type == _SD_BUS_VTABLE_END)
                break;
        }
    }

    // Taken after the last push_back, which may have moved the vector's storage.
    return copy.data();
}

/** Whether the path names an object that answers the interface, now. */
int findObject (sd_bus*, const char* path, const char* interface, void* userdata, void** found, sd_bus_error*)
{
    // sd-bus calls this for paths beneath the prefix to learn whether the object exists; 0 means
    // that it does not, at least not with this interface.
    auto& server = *static_cast<AtspiServer*> (userdata);
    auto id = server.idOfPath (path);

    if (id == AccessibleTree::none || ! server.getTree().getInterfaces (id).contains (interface))
        return 0;

    *found = userdata;
    // Callbacks get what is stored in found as their userdata. It is the server, not the object,
    // so each callback looks its path up again.
    return 1;
}

/** Sends a signal with what append adds; nothing where it cannot be made. */
void sendSignal (sd_bus* bus, const char* path, const char* interface, const char* member, const std::function<void (sd_bus_message*)>& append)
{
    sd_bus_message* signal = nullptr;

    if (sd_bus_message_new_signal (bus, &signal, path, interface, member) < 0)
        return;

    append (signal);
    // The null cookie says that no answer is awaited.
    sd_bus_send (bus, signal, nullptr);
    // Drops this function's own reference; sd-bus holds another while the message waits in its
    // queue.
    sd_bus_message_unref (signal);
}

/** The paths of the objects in the tree, for introspection. */
int listObjects (sd_bus*, const char*, void* userdata, char*** nodes, sd_bus_error*)
{
    auto& server = *static_cast<AtspiServer*> (userdata);
    auto& tree = server.getTree();
    juce::StringArray paths;

    AtspiCalls::forEachInSubtree (tree, AccessibleTree::application, [&paths] (Id id)
                                  { paths.add (AtspiServer::pathOf (id)); });

    // sd-bus frees the list and its strings with free, hence calloc and strdup. The one element
    // more than there are paths stays zero and ends the list.
    auto** list = static_cast<char**> (calloc ((size_t) paths.size() + 1, sizeof (char*)));

    if (list == nullptr)
        return -ENOMEM;

    for (int i = 0; i < paths.size(); ++i)
        list[i] = strdup (paths[i].toRawUTF8());

    *nodes = list;
    return 1;
}
} // namespace

AtspiServer::AtspiServer (BusConnection& b, AccessibleTree& t)
    : bus (b)
    , tree (t)
{
    for (auto& registered : objectInterfaces)
    {
        sd_bus_slot* slot = nullptr;

        // A fallback table serves whatever lies beneath the prefix, so objects may come and go
        // without being registered one by one. An interface that cannot be registered is left out
        // and the others go on.
        if (sd_bus_add_fallback_vtable (bus.get(), &slot, Atspi::objectPrefix, registered.interface, unprivileged (registered.vtable()), findObject, this) >= 0)
            slots.push_back (slot);
    }

    sd_bus_slot* slot = nullptr;

    // The cache is a single object at a fixed path, so no find function is needed and the server
    // is passed to its callbacks directly.
    if (sd_bus_add_object_vtable (bus.get(), &slot, Atspi::cachePath, Atspi::cacheInterface, unprivileged (AtspiCalls::cacheVtable()), this) >= 0)
        slots.push_back (slot);

    if (sd_bus_add_node_enumerator (bus.get(), &slot, Atspi::objectPrefix, listObjects, this) >= 0)
        slots.push_back (slot);
}

// Releasing the slots unregisters the callbacks, which hold a pointer to this server. The bus is
// held by reference and has to outlive it.
AtspiServer::~AtspiServer()
{
    for (auto* slot : slots)
        sd_bus_slot_unref (slot);
}

void AtspiServer::setDesktop (const juce::String& busName, const juce::String& path)
{
    desktopName = busName;
    desktopPath = path;
}

// Works from the number alone and doesn't ask the tree, so it also serves for an object that has
// gone. Id 12 becomes the prefix followed by "/12".
juce::String AtspiServer::pathOf (Id id)
{
    if (id == AccessibleTree::application)
        return Atspi::rootPath;

    if (id == AccessibleTree::none)
        return Atspi::nullPath;

    return juce::String (Atspi::objectPrefix) + "/" + juce::String (id);
}

Id AtspiServer::idOfPath (const char* path) const
{
    auto text = juce::String (juce::CharPointer_UTF8 (path));

    if (text == Atspi::rootPath)
        return AccessibleTree::application;

    auto prefix = juce::String (Atspi::objectPrefix) + "/";

    if (! text.startsWith (prefix))
        return AccessibleTree::none;

    auto number = text.substring (prefix.length());

    // Digits only, no leading zero: one path for each object.
    if (number.isEmpty() || number.length() > 9 || ! number.containsOnly ("0123456789") || number[0] == '0')
        return AccessibleTree::none;

    // At most nine digits get here, so the largest number, 999999999, fits an int.
    auto id = number.getIntValue();
    return tree.exists (id) ? id : AccessibleTree::none;
}

//==============================================================================
void AtspiServer::appendReference (sd_bus_message* m, Id id) const
{
    const char* name = nullptr;

    // Only asked once the connection has its name: a reader calls us, or an event goes out.
    if (id == AccessibleTree::none || sd_bus_get_unique_name (bus.get(), &name) < 0)
        sd_bus_message_append (m, "(so)", "", Atspi::nullPath);
    else
        sd_bus_message_append (m, "(so)", name, pathOf (id).toRawUTF8());
}

void AtspiServer::appendDesktop (sd_bus_message* m) const
{
    if (desktopName.isEmpty())
        sd_bus_message_append (m, "(so)", "", Atspi::nullPath);
    else
        sd_bus_message_append (m, "(so)", desktopName.toRawUTF8(), desktopPath.toRawUTF8());
}

// Appends in the fixed order of the signature: the object, its application, its parent, index and
// number of children, interfaces, name, role, description and states. A step moved or left out no
// longer matches the container.
void AtspiServer::appendCacheItem (sd_bus_message* m, Id id) const
{
    sd_bus_message_open_container (m, 'r', "(so)(so)(so)iiassusau");
    appendReference (m, id);
    appendReference (m, AccessibleTree::application);

    // The root's parent is the desktop on another connection, which appendReference cannot name,
    // as it writes this connection's own name.
    if (auto parent = tree.getParent (id); id == AccessibleTree::application)
        appendDesktop (m);
    else
        appendReference (m, parent);

    sd_bus_message_append (m, "ii", (int32_t) tree.getIndexInParent (id), (int32_t) tree.getChildren (id).size());

    AtspiCalls::appendStrings (m, tree.getInterfaces (id));

    auto states = tree.getStates (id);
    sd_bus_message_append (m, "sus", tree.getName (id).toRawUTF8(), (uint32_t) tree.getRole (id), tree.getDescription (id).toRawUTF8());
    AtspiCalls::appendStates (m, states);
    sd_bus_message_close_container (m);
}

//==============================================================================
void AtspiServer::emit (Id source, const char* interface, const char* member, const char* detail, int detail1, int detail2, const std::function<void (sd_bus_message*)>& appendValue)
{
    sendSignal (bus.get(), pathOf (source).toRawUTF8(), interface, member, [&] (sd_bus_message* signal)
                {
                    sd_bus_message_append (signal, "sii", detail, (int32_t) detail1, (int32_t) detail2);
                    // Must append exactly one variant, as the signature of the event has one at
                    // this place.
                    appendValue (signal);
                    // The 0 is the number of entries: an empty dictionary.
                    sd_bus_message_append (signal, "a{sv}", 0); });
}

// The lambda runs before emit returns, so what it captures is still there.
void AtspiServer::emitWithObject (Id source, const char* member, const char* detail, int detail1, Id object)
{
    emit (source, Atspi::objectEvents, member, detail, detail1, 0, [this, object] (sd_bus_message* m)
          {
              sd_bus_message_open_container (m, 'v', "(so)");
              appendReference (m, object);
              sd_bus_message_close_container (m); });
}

// The item is filled from the tree as the signal is built, so the object must still be in it.
void AtspiServer::emitAddedToCache (Id id)
{
    sendSignal (bus.get(), Atspi::cachePath, Atspi::cacheInterface, "AddAccessible", [this, id] (sd_bus_message* signal)
                { appendCacheItem (signal, id); });
}

// Needs nothing but the id, so it can be sent once the component has gone.
void AtspiServer::emitRemovedFromCache (Id id)
{
    sendSignal (bus.get(), Atspi::cachePath, Atspi::cacheInterface, "RemoveAccessible", [this, id] (sd_bus_message* signal)
                {
                    const char* name = nullptr;
                    sd_bus_get_unique_name (bus.get(), &name);
                    sd_bus_message_append (signal, "(so)", name, pathOf (id).toRawUTF8()); });
}

//==============================================================================
std::optional<AtspiCalls::Target> AtspiCalls::targetOf (const char* path, void* userdata, sd_bus_error* error)
{
    auto& server = *static_cast<AtspiServer*> (userdata);
    auto id = server.idOfPath (path);

    if (id == AccessibleTree::none)
    {
        // Callers answer with -EINVAL after this; sd-bus prefers the error set here, so the reader
        // gets the text.
        sd_bus_error_setf (error, SD_BUS_ERROR_UNKNOWN_OBJECT, "No object at %s: what it named has gone", path);
        return {};
    }

    return Target { server, server.getTree(), id };
}

// sd_bus_error_set copies the text, so reason may be a temporary, and returns a negative number,
// so a callback can return this result as its own.
int AtspiCalls::invalidArgs (sd_bus_error* error, const juce::String& reason)
{
    return sd_bus_error_set (error, SD_BUS_ERROR_INVALID_ARGS, reason.toRawUTF8());
}

// For answers that sd_bus_reply_method_return cannot spell out in one signature, such as arrays of
// unknown length. append must write everything the method's signature promises.
int AtspiCalls::reply (sd_bus_message* call, const std::function<void (sd_bus_message*)>& append)
{
    sd_bus_message* answer = nullptr;
    auto result = sd_bus_message_new_method_return (call, &answer);

    if (result < 0)
        return result;

    append (answer);
    // With no bus given, the message goes out on the connection it was made for.
    result = sd_bus_send (nullptr, answer, nullptr);
    sd_bus_message_unref (answer);
    return result;
}

// Whole numbers are written without a decimal part: 10.0 gives "10", and 0.5 stays "0.5". The
// limit on the size keeps the cast to 64 bits within range.
juce::String AtspiCalls::numberText (double value)
{
    if (std::isfinite (value) && value == std::round (value) && std::abs (value) < 1.0e15)
        return juce::String ((juce::int64) value);

    return juce::String (value);
}
