// org.a11y.atspi.Component: where an object is on the screen, in the
// screen's pixels, what is at a point, and the focus.

#include "AtspiCalls.h"

namespace
{
using namespace AtspiCalls;
using Coordinates = AccessibleTree::Coordinates;

// Shared by the calls that take a kind of coordinates, so an unknown one is answered with the same
// error throughout this interface.
int noSuchCoordinates (sd_bus_error* error, uint32_t type)
{
    return invalidArgs (error, "Coordinates are 0 (the screen), 1 (the window) or 2 (the parent), not " + juce::String (type));
}

/** A call about where the object is: its arguments the kind of coordinates
    ("u"), or a point and the kind ("iiu"), answered once those are read.
*/
template<typename Answer>
int answerAboutPlace (sd_bus_message* call, void* userdata, sd_bus_error* error, bool withPoint, Answer answer)
{
    // Where the call carries no point, x and y stay 0 and the answer is handed the origin, which
    // getExtents and getPosition leave unnamed.
    auto target = targetOf (call, userdata, error);
    int32_t x = 0, y = 0;
    uint32_t type = 0;

    // The target is tested first, so nothing is read from the message when there is none. The two
    // signatures put the kind in different places, last after a point and alone without one.
    if (! target || (withPoint ? sd_bus_message_read (call, "iiu", &x, &y, &type) : sd_bus_message_read (call, "u", &type)) < 0)
        return -EINVAL;

    auto coordinates = coordinatesOf (type);

    if (! coordinates)
        return noSuchCoordinates (error, type);

    return answer (*target, *coordinates, juce::Point<int> (x, y));
}

// The extents are asked for in the coordinates the point came in, so neither needs converting. The
// right and bottom edges lie outside: an area at 10 with a width of 20 contains 29 but not 30.
int contains (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    return answerAboutPlace (call, userdata, error, true, [call] (const Target& target, Coordinates coordinates, juce::Point<int> point)
                             { return sd_bus_reply_method_return (call, "b", (int) target.tree.getExtents (target.id, coordinates).contains (point)); });
}

int getAccessibleAtPoint (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    return answerAboutPlace (call, userdata, error, true, [call] (const Target& target, Coordinates coordinates, juce::Point<int> point)
                             {
                                 // The point on the screen: where the object is there, plus where the point is within it.
                                 auto& tree = target.tree;
                                 // For an object at (20, 30) in the window and (120, 230) on the
                                 // screen, the point (25, 40) is (5, 10) within it, so (125, 240)
                                 // on the screen. With screen coordinates the two positions cancel
                                 // and the point is unchanged.
                                 auto onScreen = point - tree.getExtents (target.id, coordinates).getPosition() + tree.getExtents (target.id, Coordinates::screen).getPosition();
                                 return replyWithReference (call, target, tree.getObjectAt (target.id, onScreen)); });
}

// Answers one structure of four integers, "(iiii)", where getPosition and getSize answer two
// separate ones. The reply has to follow the signature in the table below.
int getExtents (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    return answerAboutPlace (call, userdata, error, false, [call] (const Target& target, Coordinates coordinates, juce::Point<int>)
                             {
                                 auto area = target.tree.getExtents (target.id, coordinates);
                                 return sd_bus_reply_method_return (call, "(iiii)", area.getX(), area.getY(), area.getWidth(), area.getHeight()); });
}

int getPosition (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    return answerAboutPlace (call, userdata, error, false, [call] (const Target& target, Coordinates coordinates, juce::Point<int>)
                             {
                                 auto area = target.tree.getExtents (target.id, coordinates);
                                 return sd_bus_reply_method_return (call, "ii", area.getX(), area.getY()); });
}

// This call has no argument for coordinates, so it does not go through answerAboutPlace. The size
// is that of the object's area on the screen, in the same pixels as the extents.
int getSize (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    auto area = target->tree.getExtents (target->id, Coordinates::screen);
    return sd_bus_reply_method_return (call, "ii", area.getWidth(), area.getHeight());
}

int getLayer (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    // AT-SPI's layers: 3 widget, 5 pop-up, 7 window.
    auto role = target->tree.getRole (target->id);
    // The role is tested before the window, so a menu that is itself a window answers 5 and not 7.
    uint32_t layer = role == Atspi::Role::menu ? 5 : target->tree.isWindow (target->id) ? 7
                                                                                        : 3;
    return sd_bus_reply_method_return (call, "u", layer);
}

// The same -1 is answered for any object found, as no order among inner windows is kept here. The
// type "n" is a 16-bit integer, hence the cast.
int getMdiZOrder (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);
    return target ? sd_bus_reply_method_return (call, "n", (int16_t) -1) : -EINVAL;
}

// The answer tells where the focus is afterwards, not whether it was asked for, so a handler that
// declines or passes it on gives false.
int grabFocus (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    auto& tree = target->tree;

    // What the keyboard cannot take the focus to, or not now, is left as it is.
    if (! tree.isFocusable (target->id) || ! tree.acceptsInput (target->id))
        return sd_bus_reply_method_return (call, "b", 0);

    // As the keyboard would: the framework moves its keyboard focus along.
    if (auto* handler = tree.handlerOf (target->id))
        handler->grabFocus();

    // Moving the focus runs the callbacks of components, which may remove this very object, so it
    // has to be looked up again before it is compared with the focus.
    return sd_bus_reply_method_return (call, "b", (int) (tree.exists (target->id) && tree.getFocus() == target->id));
}

// This is the component's own opacity, without that of its parents. An object with no component
// behind it counts as opaque, 1.0.
int getAlpha (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    auto* component = target->tree.componentOf (target->id);
    return sd_bus_reply_method_return (call, "d", component != nullptr ? (double) component->getAlpha() : 1.0);
}

// The windows keep their size and place, and nothing scrolls: these do nothing, and say so.
int refuse (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    // The arguments are left unread, which lets one handler serve SetExtents, SetPosition and
    // SetSize despite their different signatures. An object that cannot be found is still an error
    // rather than a false.
    auto target = targetOf (call, userdata, error);
    return target ? sd_bus_reply_method_return (call, "b", 0) : -EINVAL;
}

/** A scroll of a kind AT-SPI has (0 top left to 6 anywhere) is refused as the others are; another kind is an error. */
int scrollTo (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);
    uint32_t type = 0;

    if (! target || sd_bus_message_read (call, "u", &type) < 0)
        return -EINVAL;

    // The kind is unsigned, so this one comparison covers the whole range: 6 is answered with
    // false, 7 with an error.
    if (type > 6)
        return invalidArgs (error, "The kind of scroll is 0 to 6, not " + juce::String (type));

    return sd_bus_reply_method_return (call, "b", 0);
}

// Here the kind of coordinates comes before the point, "uii", the other way round from Contains
// and GetAccessibleAtPoint, so answerAboutPlace cannot read it.
int scrollToPoint (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);
    uint32_t type = 0;
    int32_t x = 0, y = 0;

    if (! target || sd_bus_message_read (call, "uii", &type, &x, &y) < 0)
        return -EINVAL;

    if (! coordinatesOf (type))
        return noSuchCoordinates (error, type);

    return sd_bus_reply_method_return (call, "b", 0);
}
} // namespace

BUS_BEGIN_VTABLE

const sd_bus_vtable* AtspiCalls::componentVtable()
{
    // Static, as sd-bus goes on using the table after it is registered. A handler's reads and its
    // reply have to change together with the two signatures in its row.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_METHOD ("Contains", "iiu", "b", contains, 0),
        SD_BUS_METHOD ("GetAccessibleAtPoint", "iiu", "(so)", getAccessibleAtPoint, 0),
        SD_BUS_METHOD ("GetExtents", "u", "(iiii)", getExtents, 0),
        SD_BUS_METHOD ("GetPosition", "u", "ii", getPosition, 0),
        SD_BUS_METHOD ("GetSize", "", "ii", getSize, 0),
        SD_BUS_METHOD ("GetLayer", "", "u", getLayer, 0),
        SD_BUS_METHOD ("GetMDIZOrder", "", "n", getMdiZOrder, 0),
        SD_BUS_METHOD ("GrabFocus", "", "b", grabFocus, 0),
        SD_BUS_METHOD ("GetAlpha", "", "d", getAlpha, 0),
        SD_BUS_METHOD ("SetExtents", "iiiiu", "b", refuse, 0),
        SD_BUS_METHOD ("SetPosition", "iiu", "b", refuse, 0),
        SD_BUS_METHOD ("SetSize", "ii", "b", refuse, 0),
        SD_BUS_METHOD ("ScrollTo", "u", "b", scrollTo, 0),
        SD_BUS_METHOD ("ScrollToPoint", "uii", "b", scrollToPoint, 0),
        SD_BUS_VTABLE_END
    };

    return vtable;
}

BUS_END_VTABLE
