// org.a11y.atspi.Action and org.a11y.atspi.Value: what a reader does to a
// control goes through the control's own handler, so it does what the mouse
// or the keyboard does there, no more. And org.a11y.atspi.TableCell: where
// a row or a cell is in its list or table.

#include "AtspiCalls.h"

#include <cmath>

namespace
{
using namespace AtspiCalls;
using Type = juce::AccessibilityActionType;

// The members point at string literals, so the struct can be copied and returned by value with
// nothing to free.
struct ActionWords
{
    const char* name;
    const char* localisedName;
    const char* description;
};

// The switch has no default case, so a compiler that checks enumerations can point out a type
// added later without words of its own.
ActionWords wordsFor (Type type)
{
    switch (type)
    {
        case Type::press:
            return { "click", "Click", "Does what a click on it does" };
        case Type::toggle:
            return { "toggle", "Toggle", "Switches it on or off" };
        case Type::showMenu:
            return { "showMenu", "Show menu", "Opens its list of choices" };
        case Type::focus:
            return { "focus", "Focus", "Gives it the focus" };
    }

    // Reached by a type that none of the cases names: the reader gets empty strings rather than
    // null pointers.
    return { "", "", "" };
}

/** The action a call names by its index, or an error for the caller. */
std::optional<Type> actionOf (const Target& target, int32_t index, sd_bus_error* error)
{
    // The list is asked for again on each call, so the index is judged against what the control
    // offers now, not against what the reader was told earlier.
    auto actions = target.tree.getActions (target.id);

    // The size is cast to a signed number so that both comparisons are signed. With two actions, 0
    // and 1 pass, while 2 gives "No action 2: it has 2".
    if (index < 0 || index >= (int32_t) actions.size())
    {
        invalidArgs (error, "No action " + juce::String (index) + ": it has " + juce::String ((int) actions.size()));
        return {};
    }

    return actions[(size_t) index];
}

// Shared by the methods that take an index and return one string about that action; answer picks
// the string out of the words. Where targetOf or actionOf has filled in the error, sd-bus sends
// that to the caller and the -EINVAL merely says that the call failed.
template<typename Answer>
int answerAbout (sd_bus_message* call, void* userdata, sd_bus_error* error, Answer answer)
{
    // The path is resolved before the argument is read, so a vanished object is reported as such
    // whatever the index was.
    auto target = targetOf (call, userdata, error);
    int32_t index = 0;

    if (! target || sd_bus_message_read (call, "i", &index) < 0)
        return -EINVAL;

    auto type = actionOf (*target, index, error);
    return type ? sd_bus_reply_method_return (call, "s", answer (wordsFor (*type))) : -EINVAL;
}

// A property getter is handed the path and a reply already begun, not the call: it appends its
// value and leaves the sending to sd-bus. A negative result turns the reply into an error.
int getActionCount (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (path, userdata, error);
    return target ? sd_bus_message_append (reply, "i", (int32_t) target->tree.getActions (target->id).size()) : -EINVAL;
}

int getActionDescription (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    return answerAbout (call, userdata, error, [] (const ActionWords& w)
                        { return w.description; });
}

int getActionName (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    return answerAbout (call, userdata, error, [] (const ActionWords& w)
                        { return w.name; });
}

int getLocalisedActionName (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    return answerAbout (call, userdata, error, [] (const ActionWords& w)
                        { return w.localisedName; });
}

// No control reports a key. It still goes through answerAbout, so that an index out of range or a
// vanished object is an error here as it is for the name and the description.
int getKeyBinding (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    return answerAbout (call, userdata, error, [] (const ActionWords&)
                        { return ""; });
}

// Lists the actions in the order of the tree's getActions, the same list actionOf indexes, so the
// position of an entry here is the index DoAction takes.
int getActions (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);

    if (! target)
        return -EINVAL;

    return reply (call, [&] (sd_bus_message* m)
                  {
                      // Opened and closed even where there are no actions: the reply then holds an
                      // empty array, which still matches the signature.
                      sd_bus_message_open_container (m, 'a', "(sss)");

                      for (auto type : target->tree.getActions (target->id))
                      {
                          auto words = wordsFor (type);
                          // The order within the entry is fixed: localised name, description, key
                          // binding. The last is empty, as in getKeyBinding.
                          sd_bus_message_append (m, "(sss)", words.localisedName, words.description, "");
                      }

                      sd_bus_message_close_container (m); });
}

// Has three outcomes: an error for a vanished object or a wrong index, false for a control that
// takes no input now, and otherwise whatever invoking the action returned.
int doAction (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    auto target = targetOf (call, userdata, error);
    int32_t index = 0;

    if (! target || sd_bus_message_read (call, "i", &index) < 0)
        return -EINVAL;

    // The index is checked before the state of the control, so a wrong index is an error even on a
    // disabled control.
    auto type = actionOf (*target, index, error);

    if (! type)
        return -EINVAL;

    // What the mouse could not click (disabled, inert, behind a pop-up) is not done.
    if (! target->tree.acceptsInput (target->id))
        return sd_bus_reply_method_return (call, "b", 0);

    // A click is delivered by the message loop, as the mouse's is.
    auto done = target->tree.handlerOf (target->id)->getActions().invoke (*type);
    // sd-bus takes a "b" from its variable arguments as an int, hence the cast.
    return sd_bus_reply_method_return (call, "b", (int) done);
}

//==============================================================================
juce::AccessibilityValueInterface* valueOf (const char* path, void* userdata, sd_bus_error* error)
{
    // The pointer belongs to the control's handler. The callbacks below use it within the one call
    // and don't keep it, since the component may be gone by the next.
    if (auto target = targetOf (path, userdata, error))
        if (auto* value = target->tree.getRangedValue (target->id))
            return value;

    // targetOf has already set an error where the path names nothing, and that one is kept. This
    // one is for an object that exists but has no ranged value.
    if (! sd_bus_error_is_set (error))
        sd_bus_error_setf (error, SD_BUS_ERROR_UNKNOWN_OBJECT, "%s has no value any more", path);

    return nullptr;
}

int getMinimumValue (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto* value = valueOf (path, userdata, error);
    return value != nullptr ? sd_bus_message_append (reply, "d", value->getRange().getMinimumValue()) : -EINVAL;
}

int getMaximumValue (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto* value = valueOf (path, userdata, error);
    return value != nullptr ? sd_bus_message_append (reply, "d", value->getRange().getMaximumValue()) : -EINVAL;
}

// The increment is the interval of the control's range, the distance between two neighbouring
// values.
int getMinimumIncrement (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto* value = valueOf (path, userdata, error);
    return value != nullptr ? sd_bus_message_append (reply, "d", value->getRange().getInterval()) : -EINVAL;
}

int getCurrentValue (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto* value = valueOf (path, userdata, error);
    return value != nullptr ? sd_bus_message_append (reply, "d", value->getCurrentValue()) : -EINVAL;
}

// Gives the value as the control itself words it, which may differ from the bare number of
// CurrentValue. The temporary string lives until the append has copied it into the reply.
int getValueText (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    auto* value = valueOf (path, userdata, error);
    return value != nullptr ? sd_bus_message_append (reply, "s", value->getCurrentValueAsString().toRawUTF8()) : -EINVAL;
}

// As a drag to the value: the control takes it to its nearest step and tells
// its listeners, once. A value it cannot take changes nothing.
int setCurrentValue (sd_bus*, const char* path, const char*, const char*, sd_bus_message* message, void* userdata, sd_bus_error* error)
{
    // For a property setter the message holds the value sent by the caller, so it is read from,
    // not appended to.
    auto* value = valueOf (path, userdata, error);
    double wanted = 0.0;

    if (value == nullptr || sd_bus_message_read (message, "d", &wanted) < 0)
        return -EINVAL;

    // valueOf returns just the interface, so the path is resolved again to get the id that
    // acceptsInput needs. This check comes before the read-only one, so a control that is both
    // disabled and read-only reports that it takes no input.
    if (auto target = targetOf (path, userdata, error); target && ! target->tree.acceptsInput (target->id))
        return sd_bus_error_set (error, SD_BUS_ERROR_FAILED, "The control takes no input now");

    auto range = value->getRange();

    if (value->isReadOnly())
        return sd_bus_error_set (error, SD_BUS_ERROR_PROPERTY_READ_ONLY, "The value cannot be changed");

    // Has to come before the range check: comparisons with NaN are false, so NaN would pass both
    // of them and reach setValue.
    if (! std::isfinite (wanted))
        return invalidArgs (error, "The value is a number from " + numberText (range.getMinimumValue()) + " to " + numberText (range.getMaximumValue()) + ", not " + juce::String (wanted));

    // Both ends belong to the range. From 0 to 10, a wanted 10 is set, while 10.5 is refused with
    // "from 0 to 10, not 10.5"; nothing is clamped.
    if (wanted < range.getMinimumValue() || wanted > range.getMaximumValue())
        return invalidArgs (error, "The value is a number from " + numberText (range.getMinimumValue()) + " to " + numberText (range.getMaximumValue()) + ", not " + numberText (wanted));

    // The refusals above all return before this line, so a refused value leaves the control
    // untouched.
    value->setValue (wanted);
    return 0;
}
//==============================================================================
template<typename Append>
int answerAboutCell (const char* path, void* userdata, sd_bus_error* error, Append append)
{
    // Used by the getters of single properties and by getRowColumnSpan: append gets the target and
    // its cell and writes or sends the answer. The cell is a local of this function, so append
    // must not keep the reference.
    if (auto target = targetOf (path, userdata, error))
    {
        if (auto cell = target->tree.getCell (target->id))
            return append (*target, *cell);

        // The object is still there but the tree finds no cell for it. Where the object itself has
        // gone, targetOf has set its own error and this is not reached.
        sd_bus_error_setf (error, SD_BUS_ERROR_UNKNOWN_OBJECT, "%s is no longer in a table", path);
    }

    return -EINVAL;
}

int getColumnSpan (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    return answerAboutCell (path, userdata, error, [reply] (const Target&, const AccessibleTree::Cell& cell)
                            { return sd_bus_message_append (reply, "i", (int32_t) cell.columnSpan); });
}

int getRowSpan (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    return answerAboutCell (path, userdata, error, [reply] (const Target&, const AccessibleTree::Cell& cell)
                            { return sd_bus_message_append (reply, "i", (int32_t) cell.rowSpan); });
}

// The row comes first, then the column, as in getRowColumnSpan.
int getPositionInTable (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    return answerAboutCell (path, userdata, error, [reply] (const Target&, const AccessibleTree::Cell& cell)
                            { return sd_bus_message_append (reply, "(ii)", (int32_t) cell.row, (int32_t) cell.column); });
}

// appendReference returns nothing, so the lambda answers 0 itself to report success.
int getTable (sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error* error)
{
    return answerAboutCell (path, userdata, error, [reply] (const Target& target, const AccessibleTree::Cell& cell)
                            {
                                target.server.appendReference (reply, cell.table);
                                return 0; });
}

// A method, unlike the getters above, so the path is taken from the call and append sends a
// complete reply of its own.
int getRowColumnSpan (sd_bus_message* call, void* userdata, sd_bus_error* error)
{
    return answerAboutCell (sd_bus_message_get_path (call), userdata, error, [call] (const Target&, const AccessibleTree::Cell& cell)
                            { return sd_bus_reply_method_return (call, "iiii", (int32_t) cell.row, (int32_t) cell.column, (int32_t) cell.rowSpan, (int32_t) cell.columnSpan); });
}
} // namespace

BUS_BEGIN_VTABLE

const sd_bus_vtable* AtspiCalls::tableCellVtable()
{
    // Static, since the constructor of AtspiServer hands the table to unprivileged, which keys its
    // copy by the table's address. The signatures must match what the callbacks read and append,
    // as the compiler checks neither.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_PROPERTY ("ColumnSpan", "i", getColumnSpan, 0, 0),
        SD_BUS_PROPERTY ("RowSpan", "i", getRowSpan, 0, 0),
        SD_BUS_PROPERTY ("Position", "(ii)", getPositionInTable, 0, 0),
        SD_BUS_PROPERTY ("Table", "(so)", getTable, 0, 0),
        SD_BUS_METHOD ("GetRowColumnSpan", "", "iiii", getRowColumnSpan, 0),
        SD_BUS_VTABLE_END
    };

    return vtable;
}

const sd_bus_vtable* AtspiCalls::actionVtable()
{
    // The flags stay 0 here; unprivileged sets the flag that lets callers in on its own copy of
    // the table.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_PROPERTY ("NActions", "i", getActionCount, 0, 0),
        SD_BUS_METHOD ("GetDescription", "i", "s", getActionDescription, 0),
        SD_BUS_METHOD ("GetName", "i", "s", getActionName, 0),
        SD_BUS_METHOD ("GetLocalizedName", "i", "s", getLocalisedActionName, 0),
        SD_BUS_METHOD ("GetKeyBinding", "i", "s", getKeyBinding, 0),
        SD_BUS_METHOD ("GetActions", "", "a(sss)", getActions, 0),
        SD_BUS_METHOD ("DoAction", "i", "b", doAction, 0),
        SD_BUS_VTABLE_END
    };

    return vtable;
}

const sd_bus_vtable* AtspiCalls::valueVtable()
{
    // CurrentValue is the one entry with a setter, and so the one in this table that unprivileged
    // marks.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START (0),
        SD_BUS_PROPERTY ("MinimumValue", "d", getMinimumValue, 0, 0),
        SD_BUS_PROPERTY ("MaximumValue", "d", getMaximumValue, 0, 0),
        SD_BUS_PROPERTY ("MinimumIncrement", "d", getMinimumIncrement, 0, 0),
        SD_BUS_WRITABLE_PROPERTY ("CurrentValue", "d", getCurrentValue, setCurrentValue, 0, 0),
        SD_BUS_PROPERTY ("Text", "s", getValueText, 0, 0),
        SD_BUS_VTABLE_END
    };

    return vtable;
}

BUS_END_VTABLE
