// org.a11y.atspi.Accessible, which every object answers; Application, which
// the root answers; and Cache, all the tree's objects in one reply.

#include "AtspiCalls.h"

#include <clocale>

namespace
{
using namespace AtspiCalls;
using Id = AccessibleTree::Id;

// Takes the first variable that is set and not empty, in the order POSIX gives them: LC_ALL
// overrides LC_MESSAGES, which overrides LANG. With LC_ALL="" and LANG="de_DE.UTF-8" the answer is
// "de_DE.UTF-8", since an empty variable counts as unset.
juce::String localeName()
{
    for (auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (auto* value = std::getenv (variable); value != nullptr && *value != 0)
            return value;

    // With none of the three set, a program runs in the "C" locale, so that is the name given.
    return "C";
}

//==============================================================================
int getName (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    // The pattern of the property getters about one object: the object is looked up from the path
    // on every call, because its component may have gone since the reader learned of it. targetOf
    // has then filled in the error, and the negative return makes sd-bus send that error instead
    // of a value.
    auto target = targetOf (path, userdata, error);
    // The temporary String lives until the end of the full expression, and sd-bus copies the text
    // into the message, so the raw pointer is valid for as long as it is needed.
    return target ? sd_bus_message_append (reply, "s", target->tree.getName (target->id).toRawUTF8()) : -EINVAL;
}

int getDescription (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (path, userdata, error);
    return target ? sd_bus_message_append (reply, "s", target->tree.getDescription (target->id).toRawUTF8()) : -EINVAL;
}

int getHelpText (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (path, userdata, error);
    return target ? sd_bus_message_append (reply, "s", target->tree.getHelp (target->id).toRawUTF8()) : -EINVAL;
}

int getParent (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (path, userdata, error);

    if (! target)
        return -EINVAL;

    // The application is the root of this tree and has no parent in it; its parent is the desktop,
    // an object outside the program, so the server writes that reference itself.
    if (target->id == AccessibleTree::application)
        target->server.appendDesktop (reply);
    else
        target->server.appendReference (reply, target->tree.getParent (target->id));

    return 0;
}

int getChildCount (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (path, userdata, error);
    // The cast matters: "i" makes sd-bus read a 32-bit int from the variable arguments, and size()
    // is wider than that on 64-bit systems. The same holds for the other numbers appended or
    // returned here.
    return target ? sd_bus_message_append (reply, "i", (int32_t) target->tree.getChildren (target->id).size()) : -EINVAL;
}

int getLocale (sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append (reply, "s", localeName().toRawUTF8());
}

int getAccessibleId (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (path, userdata, error);

    if (! target)
        return -EINVAL;

    // The component's own id or name, for tests and scripts that look for one control.
    juce::String id;

    // The application has no component and so answers an empty string. A component's own ID wins
    // over its name: with the ID "gain" and the name "Gain knob" the answer is "gain".
    if (auto* component = target->tree.componentOf (target->id))
        id = component->getComponentID().isNotEmpty() ? component->getComponentID() : component->getName();

    return sd_bus_message_append (reply, "s", id.toRawUTF8());
}

int getChildAtIndex (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);
    int32_t index = 0;

    // The target is tested first, so the argument is read only for an object that is there. When
    // it is not, the error is already set by targetOf.
    if (! target || sd_bus_message_read (call, "i", &index) < 0)
        return -EINVAL;

    // Fetched once, so that the range check and the pick below look at the same list. Children may
    // have come or gone since the reader asked for ChildCount, so an index that was good then can
    // be out of range now.
    auto children = target->tree.getChildren (target->id);

    // With 3 children the indices 0 to 2 pass, and 3 is refused with "No child 3: it has 3". A
    // negative index must be stopped here too, as the cast to size_t below would turn it into a
    // huge one.
    if (index < 0 || index >= (int32_t) children.size())
        return invalidArgs (error, "No child " + juce::String (index) + ": it has " + juce::String ((int) children.size()));

    return replyWithReference (call, *target, children[(size_t) index]);
}

int getChildren (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    // The lambda holds target by reference, so reply has to run it before this function returns;
    // it must not be kept for later.
    return reply (call, [&] (sd_bus_message* m)
                  { appendReferences (m, target->server, target->tree.getChildren (target->id)); });
}

int getIndexInParent (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);
    // An object without a place among its parent's children is answered with -1, as a normal reply
    // and not as an error.
    return target ? sd_bus_reply_method_return (call, "i", (int32_t) target->tree.getIndexInParent (target->id)) : -EINVAL;
}

int getRelationSet (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    return reply (call, [&] (sd_bus_message* m)
                  {
                      // The containers nest as the signature reads: an array of structs, each a
                      // relation's type and an array of references. Every open needs its close in
                      // reverse order, or the message cannot be sealed. appendReferences opens and
                      // closes the inner array itself. An object with no relations still gets a
                      // valid, empty array.
                      sd_bus_message_open_container (m, 'a', "(ua(so))");

                      for (auto& relation : target->tree.getRelations (target->id))
                      {
                          sd_bus_message_open_container (m, 'r', "ua(so)");
                          sd_bus_message_append (m, "u", (uint32_t) relation.type);
                          appendReferences (m, target->server, relation.targets);
                          sd_bus_message_close_container (m);
                      }

                      sd_bus_message_close_container (m); });
}

int getRole (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);
    return target ? sd_bus_reply_method_return (call, "u", (uint32_t) target->tree.getRole (target->id)) : -EINVAL;
}

int getRoleName (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);
    // Named from the same getRole that answers GetRole, so the number and the name agree.
    return target ? sd_bus_reply_method_return (call, "s", Atspi::nameOf (target->tree.getRole (target->id))) : -EINVAL;
}

int getState (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    // A set wider than one D-Bus "u", so appendStates sends it as two words, the low one first. A
    // set with only bit 33 goes out as 0 and 2.
    auto states = target->tree.getStates (target->id);
    return reply (call, [states] (sd_bus_message* m)
                  { appendStates (m, states); });
}

int getAttributes (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    auto attributes = target->tree.getAttributes (target->id);
    return reply (call, [&] (sd_bus_message* m)
                  { appendAttributes (m, attributes); });
}

int getApplication (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    // The answer is the same root for every object, but the target is still looked up first, so
    // that asking an object that has gone gives an error.
    return replyWithReference (call, *target, AccessibleTree::application);
}

int getInterfaces (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    return reply (call, [&] (sd_bus_message* m)
                  { appendStrings (m, target->tree.getInterfaces (target->id)); });
}

//==============================================================================
int getToolkitName (sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append (reply, "s", "JUCE");
}

int getToolkitVersion (sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    // "JUCE v7.0.5": the number alone.
    auto version = juce::SystemStats::getJUCEVersion().fromFirstOccurrenceOf ("v", false, false);
    // The search for "v" is case-sensitive and leaves the letter out. A version string without one
    // would give an empty answer.
    return sd_bus_message_append (reply, "s", version.toRawUTF8());
}

int getAtspiVersion (sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append (reply, "s", "2.1");
}

int getApplicationId (sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    // These properties belong to the application and not to an object of the tree, so userdata is
    // used directly and no path is looked up. It has to be the AtspiServer pointer the vtable was
    // registered with, since the cast checks nothing.
    return sd_bus_message_append (reply, "i", (int32_t) static_cast<AtspiServer*> (userdata)->getApplicationId());
}

// The registry numbers the application when it joins.
int setApplicationId (sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata, sd_bus_error*)
{
    int32_t id = 0;
    auto result = sd_bus_message_read (value, "i", &id);

    // The number is stored only when the read succeeded. A failed read leaves the old one in
    // place, and its negative result goes back to sd-bus, which answers the Set with an error.
    if (result >= 0)
        static_cast<AtspiServer*> (userdata)->setApplicationId (id);

    return result;
}

int getApplicationLocale (sd_bus_message* call, void*, sd_bus_error* error)
{
    // Unsigned, as the signature "u" requires, so the check below needs only an upper bound: 5
    // passes and 6 is refused.
    uint32_t category = 0;

    if (sd_bus_message_read (call, "u", &category) < 0)
        return -EINVAL;

    // AT-SPI's locale categories: messages, collate, ctype, monetary, numeric, time.
    if (category > 5)
        return invalidArgs (error, "The locale's category is 0 to 5, not " + juce::String (category));

    return sd_bus_reply_method_return (call, "s", localeName().toRawUTF8());
}

// Readers talk to the application on the accessibility bus itself.
int getApplicationBusAddress (sd_bus_message* call, void*, sd_bus_error*)
{
    return sd_bus_reply_method_return (call, "s", "");
}

//==============================================================================
int getItems (sd_bus_message* call, void* userdata, sd_bus_error*)
{
    auto& server = *static_cast<AtspiServer*> (userdata);
    auto& tree = server.getTree();

    // Walks the tree from the application down, each object before its children, so a reader meets
    // a parent before anything that refers to it. An application with one window holding two
    // buttons gives four items.
    return reply (call, [&] (sd_bus_message* m)
                  {
                      // This struct signature has to match what appendCacheItem writes and what
                      // GetItems declares in cacheVtable; changing one means changing all of them.
                      sd_bus_message_open_container (m, 'a', "((so)(so)(so)iiassusau)");
                      forEachInSubtree (tree, AccessibleTree::application, [&] (Id id)
                                        { server.appendCacheItem (m, id); });
                      sd_bus_message_close_container (m); });
}
} // namespace

BUS_BEGIN_VTABLE

const sd_bus_vtable* AtspiCalls::accessibleVtable()
{
    // Static because sd-bus keeps the pointer and does not copy the table, so it must outlive the
    // registration. sd-bus checks a call's arguments against the signature given here before it
    // runs the handler, and each handler must append exactly the type declared.
    // GetLocalizedRoleName shares getRoleName, so both calls give the same name.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_PROPERTY ("Name", "s", getName, 0, 0),
        SD_BUS_PROPERTY ("Description", "s", getDescription, 0, 0),
        SD_BUS_PROPERTY ("Parent", "(so)", getParent, 0, 0),
        SD_BUS_PROPERTY ("ChildCount", "i", getChildCount, 0, 0),
        SD_BUS_PROPERTY ("Locale", "s", getLocale, 0, 0),
        SD_BUS_PROPERTY ("AccessibleId", "s", getAccessibleId, 0, 0),
        SD_BUS_PROPERTY ("HelpText", "s", getHelpText, 0, 0),
        SD_BUS_METHOD ("GetChildAtIndex", "i", "(so)", getChildAtIndex, 0),
        SD_BUS_METHOD ("GetChildren", "", "a(so)", getChildren, 0),
        SD_BUS_METHOD ("GetIndexInParent", "", "i", getIndexInParent, 0),
        SD_BUS_METHOD ("GetRelationSet", "", "a(ua(so))", getRelationSet, 0),
        SD_BUS_METHOD ("GetRole", "", "u", getRole, 0),
        SD_BUS_METHOD ("GetRoleName", "", "s", getRoleName, 0),
        SD_BUS_METHOD ("GetLocalizedRoleName", "", "s", getRoleName, 0),
        SD_BUS_METHOD ("GetState", "", "au", getState, 0),
        SD_BUS_METHOD ("GetAttributes", "", "a{ss}", getAttributes, 0),
        SD_BUS_METHOD ("GetApplication", "", "(so)", getApplication, 0),
        SD_BUS_METHOD ("GetInterfaces", "", "as", getInterfaces, 0),
        SD_BUS_VTABLE_END
    };

    return vtable;
}

const sd_bus_vtable* AtspiCalls::applicationVtable()
{
    // The properties marked constant tell clients that they may keep the value, which holds
    // because their getters do not depend on any changing state. Id is left unmarked, as
    // setApplicationId can change it while the program runs.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_PROPERTY ("ToolkitName", "s", getToolkitName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY ("Version", "s", getToolkitVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY ("AtspiVersion", "s", getAtspiVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_WRITABLE_PROPERTY ("Id", "i", getApplicationId, setApplicationId, 0, 0),
        SD_BUS_METHOD ("GetLocale", "u", "s", getApplicationLocale, 0),
        SD_BUS_METHOD ("GetApplicationBusAddress", "", "s", getApplicationBusAddress, 0),
        SD_BUS_VTABLE_END
    };

    return vtable;
}

const sd_bus_vtable* AtspiCalls::cacheVtable()
{
    // The signals have no handler: their entries describe them to clients that introspect the
    // object. AddAccessible carries one item of the same form as those in the GetItems array, and
    // RemoveAccessible only a reference.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_METHOD ("GetItems", "", "a((so)(so)(so)iiassusau)", getItems, 0),
        SD_BUS_SIGNAL ("AddAccessible", "((so)(so)(so)iiassusau)", 0),
        SD_BUS_SIGNAL ("RemoveAccessible", "(so)", 0),
        SD_BUS_VTABLE_END
    };

    return vtable;
}

BUS_END_VTABLE
