#pragma once

#include "AccessibleTree.h"
#include "linux/bus/BusConnection.h"

#include <functional>

/** The program's accessible objects on the accessibility bus: each object of
    the tree at a path of its own, answering AT-SPI's Accessible, Application
    (the root), Component, Action, Value, Text and TableCell as its handler allows; the
    Cache readers ask first; and the events that tell them of a change.

    Every call is answered from the components as they are at that moment; a
    path whose component has gone names nothing, and the caller gets an error.
*/
class AtspiServer
{
public:
    AtspiServer (BusConnection& bus, AccessibleTree& tree);
    ~AtspiServer();

    /** The registry's root, which the application's root reports as its parent. */
    void setDesktop (const juce::String& busName, const juce::String& path);

    static juce::String pathOf (AccessibleTree::Id id);

    /** The object a path names, or none. */
    AccessibleTree::Id idOfPath (const char* path) const;

    //==============================================================================
    /** Sends an event of the object: detail, two numbers and a value, as
        AT-SPI's "siiva{sv}". appendValue appends the variant.
    */
    void emit (AccessibleTree::Id source,
               const char* interface,
               const char* member,
               const char* detail,
               int detail1,
               int detail2,
               const std::function<void (sd_bus_message*)>& appendValue);

    /** An event whose value is a reference to an object. */
    void emitWithObject (AccessibleTree::Id source, const char* member, const char* detail, int detail1, AccessibleTree::Id object);

    void emitAddedToCache (AccessibleTree::Id id);
    void emitRemovedFromCache (AccessibleTree::Id id);

    /** Lets the event loop send what was queued outside a call. */
    void flush() { bus.watch(); }

    //==============================================================================
    // The vtables' callbacks reach these.
    AccessibleTree& getTree() noexcept { return tree; }
    sd_bus* getBus() const noexcept { return bus.get(); }
    void appendReference (sd_bus_message* m, AccessibleTree::Id id) const;
    void appendCacheItem (sd_bus_message* m, AccessibleTree::Id id) const;
    void appendDesktop (sd_bus_message* m) const;
    int getApplicationId() const noexcept { return applicationId; }
    void setApplicationId (int newId) noexcept { applicationId = newId; }

private:
    BusConnection& bus;
    AccessibleTree& tree;
    juce::String desktopName, desktopPath;
    int applicationId = 0;
    std::vector<sd_bus_slot*> slots;

    JUCE_DECLARE_NON_COPYABLE (AtspiServer)
};
