/*
 * Gives each of the framework's components a numeric id and works out, from its accessibility
 * handler, what can be said of it: place in the tree, name, role, states, relations, actions, text
 * and pixels. Nearly every query goes from id to component to handler, so an object that is gone
 * or ignored yields an empty answer and not a stale pointer. Apart from the ids and the cached
 * shown texts, answers are worked out anew on each call, so they follow the interface as it
 * changes. The application itself is an id with no component behind it, and the methods that have
 * an answer for it test for it first.
 */
#include "AccessibleTree.h"

#include "AccessibleCaption.h"
#include "FrameworkTree.h"
#include "WindowOnScreen.h"
#include "linux/desktop/ScreenPixels.h"

#include <algorithm>

namespace
{
using Atspi::State;

/** Text a read-only editor shows with no caret: read like a label's, never worked by the keyboard. */
const juce::TextEditor* asShownText (const juce::Component& component)
{
    // All three conditions count: an editor that is read-only but shows a caret can still be moved
    // through with the keys, so it stays a text field with its own role and focus.
    auto* editor = dynamic_cast<const juce::TextEditor*> (&component);
    return editor != nullptr && editor->isReadOnly() && ! editor->isCaretVisible() ? editor : nullptr;
}

/** A fixed-size window's Maximise: drawn, and doing nothing. */
bool isInertMaximise (const juce::Component& component)
{
    // A window without a Maximise button returns nullptr here, which equals no component's
    // address, so the test fails for all its controls.
    auto* window = dynamic_cast<const juce::DocumentWindow*> (component.getTopLevelComponent());
    return window != nullptr && window->getMaximiseButton() == &component && ! window->isResizable();
}

/** Whether a click on it would work, nothing in front of it: enabled, not an
    inert Maximise, not an item that cannot be chosen.
*/
bool isSensitive (const juce::AccessibilityHandler& handler)
{
    // This leaves out whether a modal component blocks the control, which acceptsInput() adds. The
    // enabled and sensitive states are taken from here, so they do not flicker as pop-ups open and
    // close.
    auto& component = handler.getComponent();
    return component.isEnabled() && ! isInertMaximise (component) && ! FrameworkTree::isUnchoosableItem (handler);
}

/** A component of no kind of its own, below a window: it holds controls. */
bool isPanel (const juce::AccessibilityHandler& handler)
{
    // The desktop test matters because a window may also have the unspecified role, and getFocus()
    // must still be able to report such a window as the focus.
    return handler.getRole() == juce::AccessibilityRole::unspecified && ! handler.getComponent().isOnDesktop();
}
} // namespace

//==============================================================================
/** The text a list or a label shows, as a reader reads text: the framework
    gives it as their value, not as text.
*/
class AccessibleTree::ShownText final : public juce::AccessibilityTextInterface
{
public:
    // Holds the control by a safe pointer, since the tree may keep this object for some time after
    // the control is deleted.
    explicit ShownText (juce::Component& c)
        : component (&c)
    {
    }

    /** What it shows: a list with nothing chosen shows what it says then. */
    juce::String getShown() const
    {
        // After the control is deleted the text is empty, which makes the length 0 and every range
        // of it empty too.
        if (component == nullptr)
            return {};

        // The current value comes first; an empty one falls through, so a list with no choice made
        // gives its placeholder and a label with no text gives an empty string.
        if (auto* handler = component->getAccessibilityHandler())
            if (auto* value = handler->getValueInterface())
                if (auto text = value->getCurrentValueAsString(); text.isNotEmpty())
                    return text;

        if (auto* list = dynamic_cast<juce::ComboBox*> (component.getComponent()))
            return list->getTextWhenNothingSelected();

        return {};
    }

    bool isDisplayingProtectedText() const override { return false; }
    bool isReadOnly() const override { return true; }
    // Length and text are both read from the control at the time of asking, so a count taken
    // earlier may no longer fit the text after a new choice in the list.
    int getTotalNumCharacters() const override { return getShown().length(); }
    juce::Range<int> getSelection() const override { return {}; }
    void setSelection (juce::Range<int>) override {}
    int getTextInsertionOffset() const override { return 0; }
    // The range is start to end with the end left out: for "Stereo", 0 to 3 gives "Ste". An end
    // beyond the text is cut to its length by juce::String.
    juce::String getText (juce::Range<int> range) const override { return getShown().substring (range.getStart(), range.getEnd()); }
    void setText (const juce::String&) override {}

    // Where each character is, the framework does not say: all of it is where the control is.
    juce::RectangleList<int> getTextBounds (juce::Range<int>) const override
    {
        // The area is in the framework's screen units, not pixels; AccessibleTree::toPixels()
        // turns such an area into pixels.
        return component != nullptr ? juce::RectangleList<int> (component->getScreenBounds()) : juce::RectangleList<int>();
    }

    int getOffsetAtPoint (juce::Point<int>) const override { return 0; }

private:
    juce::Component::SafePointer<juce::Component> component;
};

//==============================================================================
AccessibleTree::AccessibleTree (const juce::String& name)
    : applicationName (name)
{
}

AccessibleTree::~AccessibleTree() = default;

//==============================================================================
AccessibleTree::Id AccessibleTree::idOf (juce::Component& component) const
{
    // The two maps must stay in step: ids finds the number by address, entries finds the component
    // by number. An address alone proves nothing, as memory is reused, so the safe pointer has to
    // agree before the old id is given again.
    if (auto found = ids.find (&component); found != ids.end())
    {
        if (entries.at (found->second).component.getComponent() == &component)
            return found->second;

        // A component gone, and a new one at its address.
        entries.erase (found->second);
        // The cached text goes with the id, as it points at the component that is gone. The entry
        // in ids is erased last because found, an iterator into that map, supplies the key for the
        // other two.
        shownTexts.erase (found->second);
        ids.erase (found);
    }

    // Ids count upwards and are not handed out a second time, so an id a reader kept from a
    // deleted control cannot come to mean another one.
    auto id = ++lastId;
    entries.emplace (id, Entry { &component, &component });
    ids.emplace (&component, id);
    return id;
}

juce::Component* AccessibleTree::componentOf (Id id) const
{
    // An entry can outlive its component until forget() or idOf() clears it; the safe pointer then
    // gives nullptr, the same answer as for an id not known at all.
    if (auto found = entries.find (id); found != entries.end())
        return found->second.component.getComponent();

    return nullptr;
}

bool AccessibleTree::exists (Id id) const
{
    // The application has no entry, so it has to be named here. Existing is less than being in the
    // tree: a hidden or ignored component exists too, while isInTree() asks whether a reader can
    // reach it.
    return id == application || componentOf (id) != nullptr;
}

AccessibleTree::Id AccessibleTree::forget (const juce::Component* address)
{
    // The address serves as a key and is not followed, so it may be that of a component already
    // deleted.
    auto found = ids.find (address);

    // A component still alive keeps its id, and an address that was not given one has nothing to
    // drop; both return none, so a caller can tell them from a real removal.
    if (found == ids.end() || entries.at (found->second).component != nullptr)
        return none;

    // The number is copied before the erasures, since found is no longer valid after ids.erase()
    // and the id is still needed for the cached text and the result.
    auto id = found->second;
    entries.erase (id);
    ids.erase (found);
    shownTexts.erase (id);
    return id;
}

juce::AccessibilityHandler* AccessibleTree::handlerOf (Id id) const
{
    // Most queries start here, so being ignored is decided in one place: such a component has an
    // id but shows no name, role, actions or children.
    if (auto* component = componentOf (id))
        if (auto* handler = component->getAccessibilityHandler(); handler != nullptr && ! FrameworkTree::isIgnored (*handler))
            return handler;

    return nullptr;
}

//==============================================================================
std::vector<juce::Component*> AccessibleTree::getWindows() const
{
    std::vector<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();

    // Hidden windows are left out, as are those whose handler is ignored. The list is made anew
    // each time and holds plain pointers, so it is for use at once, not for keeping.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->isVisible())
            if (auto* handler = window->getAccessibilityHandler(); handler != nullptr && ! handler->isIgnored())
                windows.push_back (window);

    return windows;
}

bool AccessibleTree::isWindow (Id id) const
{
    // A component on the desktop that is hidden or ignored is no window in this sense, even though
    // getParent() still names the application as its parent.
    auto* component = componentOf (id);
    auto windows = getWindows();
    return component != nullptr && std::find (windows.begin(), windows.end(), component) != windows.end();
}

AccessibleTree::Id AccessibleTree::windowOf (Id id) const
{
    // The topmost component need not be a window: a control not yet added to one is its own top
    // level, and the desktop test turns that case into none.
    if (auto* component = componentOf (id))
        if (auto* window = component->getTopLevelComponent(); window->isOnDesktop())
            return idOf (*window);

    return none;
}

AccessibleTree::Id AccessibleTree::getParent (Id id) const
{
    auto* component = componentOf (id);

    if (component == nullptr)
        return none;

    // This comes before the handler is asked, as a window's parent is the application whatever the
    // framework's own tree says. It holds for hidden windows as well, hence the extra test in
    // isInTree().
    if (component->isOnDesktop())
        return application;

    if (auto* handler = handlerOf (id))
        if (auto* parent = FrameworkTree::parentOf (*handler))
            return idOf (parent->getComponent());

    return none;
}

std::vector<AccessibleTree::Id> AccessibleTree::getChildren (Id id) const
{
    std::vector<Id> children;

    if (id == application)
    {
        for (auto* window : getWindows())
            children.push_back (idOf (*window));
    }
    else if (auto* handler = handlerOf (id))
    {
        // Asking for children gives ids to those that have none yet, so a walk down the tree is
        // also what numbers it.
        for (auto* child : FrameworkTree::childrenOf (*handler))
            if (! FrameworkTree::isIgnored (*child))
                children.push_back (idOf (child->getComponent()));
    }

    return children;
}

int AccessibleTree::getIndexInParent (Id id) const
{
    auto parent = getParent (id);

    if (parent == none)
        return -1;

    // The index is found by listing the parent's children again, so it agrees with getChildren().
    // A result of -1 means no parent, or a parent that does not list this object, as with a hidden
    // window under the application.
    auto siblings = getChildren (parent);
    auto found = std::find (siblings.begin(), siblings.end(), id);
    return found == siblings.end() ? -1 : (int) std::distance (siblings.begin(), found);
}

bool AccessibleTree::isInTree (Id id) const
{
    if (id == application)
        return true;

    auto parent = getParent (id);

    // A chain of parents is not enough, since a hidden window still has the application above it.
    // Each step down must exist too: the window among the shown ones, and below it every object
    // among its parent's children. A button in a hidden window thus fails at the window.
    if (parent == application)
        return isWindow (id);

    return parent != none && getIndexInParent (id) >= 0 && isInTree (parent);
}

//==============================================================================
juce::String AccessibleTree::getName (Id id) const
{
    if (id == application)
        return applicationName;

    auto* handler = handlerOf (id);

    if (handler == nullptr)
        return {};

    auto& component = handler->getComponent();

    // A control is called what its caption says: a list's own title is what it
    // shows, which it gives as its text.
    if (auto* caption = AccessibleCaption::of (component))
        if (auto* captionHandler = caption->getAccessibilityHandler())
            if (auto title = captionHandler->getTitle(); title.isNotEmpty())
                return title;

    if (auto title = handler->getTitle(); title.isNotEmpty())
        return title;

    // Shown text is called what it says, as a label is.
    if (auto* shown = asShownText (component))
        return shown->getText();

    // A window is called what its title bar says; a pop-up has none.
    if (component.isOnDesktop() && (handler->getRole() == juce::AccessibilityRole::window || handler->getRole() == juce::AccessibilityRole::dialogWindow))
        return component.getName();

    return {};
}

juce::String AccessibleTree::getDescription (Id id) const
{
    if (auto* handler = handlerOf (id))
    {
        // When the description is empty the tooltip stands in, so for such a control this and
        // getHelp() return the same text.
        if (auto description = handler->getDescription(); description.isNotEmpty())
            return description;

        // Where there is nothing more, what the tooltip says.
        return handler->getHelp();
    }

    return {};
}

juce::String AccessibleTree::getHelp (Id id) const
{
    if (auto* handler = handlerOf (id))
        return handler->getHelp();

    return {};
}

Atspi::Role AccessibleTree::getRole (Id id) const
{
    if (id == application)
        return Atspi::Role::application;

    if (auto* handler = handlerOf (id))
    {
        // These two cases override the framework's role and must agree with isFocusable(), which
        // refuses both: a reader should not hear a text field or a choosable item that the
        // keyboard cannot reach.
        if (FrameworkTree::isUnchoosableItem (*handler))
            return Atspi::Role::menuItem;

        return asShownText (handler->getComponent()) != nullptr ? Atspi::Role::label : Atspi::roleFor (handler->getRole());
    }

    return Atspi::Role::invalid;
}

Atspi::StateSet AccessibleTree::getStates (Id id) const
{
    if (id == application)
        return 0;

    auto* component = componentOf (id);

    // Gone and ignored differ: a deleted component is reported as defunct, so a reader can drop
    // it, while one that lives but is ignored has no states at all.
    if (component == nullptr)
        return Atspi::bit (State::defunct);

    auto* handler = handlerOf (id);

    if (handler == nullptr)
        return 0;

    auto state = FrameworkTree::stateOf (*handler);
    Atspi::StateSet states = 0;
    // Ors in the state's bit when the condition holds and leaves the set as it is otherwise, so
    // the order of the calls below does not matter.
    auto set = [&states] (State s, bool on)
    {
        if (on)
            states |= Atspi::bit (s);
    };

    // Behind a pop-up a window keeps its states: a reader's actions there are refused.
    auto enabled = isSensitive (*handler);
    set (State::enabled, enabled);
    set (State::sensitive, enabled);
    set (State::visible, component->isVisible());
    // The framework may show a component that the tree leaves out, so both are asked.
    set (State::showing, component->isShowing() && isInTree (id));
    set (State::focusable, isFocusable (id));
    // Compares with the one object getFocus() picks, not with the handler's own flag, so at most
    // one object carries this state.
    set (State::focused, getFocus() == id);
    set (State::checkable, state.isCheckable());
    set (State::checked, state.isChecked());
    set (State::expandable, state.isExpandable());
    set (State::expanded, state.isExpanded());
    set (State::collapsed, state.isCollapsed());
    set (State::selectable, state.isSelectable());
    set (State::selected, state.isSelected());
    set (State::multiSelectable, state.isMultiSelectable());

    auto role = handler->getRole();

    set (State::hasPopup, role == juce::AccessibilityRole::comboBox);
    set (State::hasTooltip, handler->getHelp().isNotEmpty());

    if (role == juce::AccessibilityRole::slider || role == juce::AccessibilityRole::scrollBar)
    {
        // Orientation is judged by shape, and a square counts as horizontal: 120 by 20 is
        // horizontal, 20 by 120 vertical, 20 by 20 horizontal. Exactly one of the two is set.
        set (State::horizontal, component->getWidth() >= component->getHeight());
        set (State::vertical, component->getWidth() < component->getHeight());
    }

    // This asks the handler itself and not getText(), so lists and labels, whose text comes from
    // ShownText, get none of the text states.
    if (auto* text = handler->getTextInterface())
    {
        set (State::editable, ! text->isReadOnly());
        set (State::readOnly, text->isReadOnly());

        auto* editor = dynamic_cast<juce::TextEditor*> (component);
        auto multiLine = editor != nullptr && editor->isMultiLine();
        set (State::multiLine, multiLine);
        set (State::singleLine, ! multiLine);
    }
    else if (auto* value = getRangedValue (id))
    {
        set (State::readOnly, value->isReadOnly());
    }

    if (component->isOnDesktop())
    {
        set (State::active, isActive (id));
        set (State::iconified, component->isVisible() && component->getPeer() != nullptr && component->getPeer()->isMinimised());
        // With false, a window counts as modal even when another modal component has opened in
        // front of it.
        set (State::modal, component->isCurrentlyModal (false));

        if (auto* peer = component->getPeer())
            set (State::resizable, (peer->getStyleFlags() & juce::ComponentPeer::windowIsResizable) != 0);
    }

    return states;
}

bool AccessibleTree::isFocusable (Id id) const
{
    auto* handler = handlerOf (id);

    if (handler == nullptr)
        return false;

    // The framework calls whatever its own reader focus can visit focusable;
    // here it is what the keyboard reaches (a menu's items are reached by the
    // arrow keys), and a panel holding controls is not one of them.
    auto& component = handler->getComponent();
    auto state = FrameworkTree::stateOf (*handler);
    // Wanting the keyboard or being selectable is enough: a menu item passes by the second, though
    // it does not take the keyboard focus itself. The three exclusions then apply to both.
    return state.isFocusable() && (component.getWantsKeyboardFocus() || state.isSelectable()) && ! isPanel (*handler) && asShownText (component) == nullptr && ! FrameworkTree::isUnchoosableItem (*handler);
}

bool AccessibleTree::acceptsInput (Id id) const
{
    auto* handler = handlerOf (id);

    if (handler == nullptr)
        return false;

    // The modal test makes this stricter than the enabled state: a button behind an open dialog
    // still reads as enabled, yet is refused here.
    return isSensitive (*handler) && ! FrameworkTree::isBlockedByModal (handler->getComponent());
}

std::vector<AccessibleTree::Relation> AccessibleTree::getRelations (Id id) const
{
    std::vector<Relation> relations;
    auto* component = handlerOf (id) != nullptr ? componentOf (id) : nullptr;

    if (component == nullptr)
        return relations;

    // Gives the id and says whether a reader can reach the object, so that no relation points
    // outside the tree. The id is written even when the answer is false and must then be ignored.
    auto shown = [this] (juce::Component* c, Id& found)
    {
        found = idOf (*c);
        return isInTree (found);
    };

    if (auto* caption = AccessibleCaption::of (*component))
        if (Id captionId = none; shown (caption, captionId))
            relations.push_back ({ Atspi::Relation::labelledBy, { captionId } });

    Relation labelFor { Atspi::Relation::labelFor, {} };
    Relation memberOf { Atspi::Relation::memberOf, {} };
    auto* button = dynamic_cast<juce::Button*> (component);

    // One walk over the window serves both relations. A control knows its caption, but a caption
    // does not know its controls, so they are found by asking each one. The walk stays within this
    // window, so a control in another window is not listed.
    FrameworkTree::forEachComponentBelow (*component->getTopLevelComponent(), [&] (juce::Component& other)
                                          {
                                              Id otherId = none;

                                              if (AccessibleCaption::of (other) == component && shown (&other, otherId))
                                                  labelFor.targets.push_back (otherId);

                                              // Group 0 means no group. The parent has to match as
                                              // well, since the framework keeps radio buttons
                                              // apart by parent: two panels may both use group 1
                                              // without sharing a choice. These tests do not leave
                                              // out the button itself.
                                              if (button != nullptr && button->getRadioGroupId() != 0)
                                                  if (auto* otherButton = dynamic_cast<juce::Button*> (&other))
                                                      if (otherButton->getRadioGroupId() == button->getRadioGroupId()
                                                          && otherButton->getParentComponent() == button->getParentComponent()
                                                          && shown (otherButton, otherId))
                                                          memberOf.targets.push_back (otherId); });

    // A relation without targets is left out rather than sent empty.
    for (auto* relation : { &labelFor, &memberOf })
        if (! relation->targets.empty())
            relations.push_back (*relation);

    return relations;
}

juce::StringPairArray AccessibleTree::getAttributes (Id id) const
{
    juce::StringPairArray attributes;

    if (id == application || handlerOf (id) == nullptr)
        return attributes;

    attributes.set ("toolkit", "JUCE");

    if (isWindow (id))
    {
        // Among windows, a role that is neither dialog nor frame counts as a pop-up menu.
        auto role = getRole (id);
        attributes.set ("window-type", role == Atspi::Role::dialog ? "dialog" : role == Atspi::Role::frame ? "normal"
                                                                                                           : "popup-menu");
    }

    return attributes;
}

juce::StringArray AccessibleTree::getInterfaces (Id id) const
{
    juce::StringArray interfaces { Atspi::accessibleInterface };

    // Every object answers for what lies below it.
    interfaces.add (Atspi::collectionInterface);

    if (id == application)
    {
        interfaces.add (Atspi::applicationInterface);
        return interfaces;
    }

    interfaces.add (Atspi::componentInterface);

    // Each of the following interfaces is named on the strength of the getter that serves it, so
    // the list and the answers cannot disagree at the time of asking.
    if (! getActions (id).empty())
        interfaces.add (Atspi::actionInterface);

    if (getRangedValue (id) != nullptr)
        interfaces.add (Atspi::valueInterface);

    if (getText (id) != nullptr)
        interfaces.add (Atspi::textInterface);

    if (getCell (id).has_value())
        interfaces.add (Atspi::tableCellInterface);

    return interfaces;
}

AccessibleTree::Id AccessibleTree::getFocus() const
{
    // The framework's focus, or where it is not shown, the nearest that is
    // around it. A panel holds the focus until the keyboard takes it to one of
    // its controls: then there is nothing for a reader to present but the window.
    for (auto* window : getWindows())
    {
        // With true, focus on anything inside the window counts, so this finds the window to walk
        // down from.
        if (! window->getAccessibilityHandler()->hasFocus (true))
            continue;

        auto focused = idOf (*window);

        // Goes down one level at a time towards the focus, and stops at the object that holds it
        // or where no child in the tree contains it. If the focused component is ignored, the walk
        // thus ends at its nearest ancestor that is shown.
        for (auto found = true; found && ! handlerOf (focused)->hasFocus (false);)
        {
            found = false;

            for (auto child : getChildren (focused))
                if (auto* handler = handlerOf (child); handler != nullptr && handler->hasFocus (true))
                {
                    focused = child;
                    found = true;
                    break;
                }
        }

        return isPanel (*handlerOf (focused)) ? none : focused;
    }

    // The framework's reader focus goes with an object that goes (a pop-up's
    // item as the pop-up closes), while the keyboard's stays where it was.
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* handler = c->getAccessibilityHandler(); handler != nullptr && ! handler->isIgnored())
            if (auto id = idOf (*c); isInTree (id))
                return isPanel (*handler) ? none : id;

    return none;
}

bool AccessibleTree::isActive (Id window) const
{
    auto* component = componentOf (window);
    // The keyboard's focus anywhere inside the window makes it active, whatever getFocus()
    // reports, so a window stays active while a panel in it holds the focus.
    return component != nullptr && component->hasKeyboardFocus (true);
}

//==============================================================================
std::vector<juce::AccessibilityActionType> AccessibleTree::getActions (Id id) const
{
    using Type = juce::AccessibilityActionType;
    std::vector<Type> actions;

    if (auto* handler = handlerOf (id))
    {
        // The order here is the order of the result: a control that can be pressed and show a menu
        // gives press at 0 and showMenu at 1. Changing it renumbers the actions for anyone who
        // uses their position.
        for (auto type : { Type::press, Type::toggle, Type::showMenu, Type::focus })
        {
            // A radio button is switched on by a click; the framework's toggle
            // would switch it off, which no click on it can.
            if (type == Type::toggle && handler->getRole() == juce::AccessibilityRole::radioButton)
                continue;

            if (handler->getActions().contains (type))
                actions.push_back (type);
        }
    }

    return actions;
}

juce::AccessibilityValueInterface* AccessibleTree::getRangedValue (Id id) const
{
    // A value without a valid range is text in disguise, such as a list's choice; getText() takes
    // those up for lists and labels, so the same value is not offered as both.
    if (auto* handler = handlerOf (id))
        if (auto* value = handler->getValueInterface(); value != nullptr && value->getRange().isValid())
            return value;

    return nullptr;
}

juce::AccessibilityTextInterface* AccessibleTree::getText (Id id) const
{
    auto* handler = handlerOf (id);

    if (handler == nullptr)
        return nullptr;

    if (auto* text = handler->getTextInterface())
        return text;

    auto role = handler->getRole();
    auto* value = handler->getValueInterface();

    if (value == nullptr || value->getRange().isValid() || (role != juce::AccessibilityRole::comboBox && role != juce::AccessibilityRole::label))
        return nullptr;

    // Kept per id, so repeated calls return the same object. The tree owns it, and the pointer is
    // good until forget() or idOf() drops the id.
    auto& shown = shownTexts[id];

    if (shown == nullptr)
        shown = std::make_unique<ShownText> (handler->getComponent());

    return shown.get();
}

std::optional<AccessibleTree::Cell> AccessibleTree::getCell (Id id) const
{
    auto* handler = handlerOf (id);
    auto* cell = handler != nullptr ? handler->getCellInterface() : nullptr;
    // Each step needs the one before, and a null at any of them carries through to the single test
    // below: no handler, no cell, no table around it, or a table without a table interface.
    auto* tableHandler = cell != nullptr ? cell->getTableHandler() : nullptr;
    auto* table = tableHandler != nullptr ? tableHandler->getTableInterface() : nullptr;

    if (table == nullptr)
        return {};

    auto rows = table->getRowSpan (*handler);
    auto columns = table->getColumnSpan (*handler);

    if (! rows.hasValue() || ! columns.hasValue())
        return {};

    // The cell gives its table's handler as const, while idOf() takes a component that is not;
    // nothing is changed through it.
    auto& tableComponent = const_cast<juce::AccessibilityHandler*> (tableHandler)->getComponent();
    // Positions come first, then extents: a cell in row 3, column 1 that covers one row and two
    // columns gives 3, 1, 1, 2 after the table's id.
    return Cell { idOf (tableComponent), rows->begin, columns->begin, rows->num, columns->num };
}

//==============================================================================
std::optional<AccessibleTree::Placement> AccessibleTree::placementOf (Id id) const
{
    auto* component = componentOf (id);

    if (component == nullptr)
        return {};

    auto* window = component->getTopLevelComponent();
    auto* peer = window->getPeer();

    // A window without a peer is not on the screen, so there is no placement, and the conversions
    // below return an empty result.
    if (peer == nullptr)
        return {};

    // Where the window is, and the scale the framework draws it at there.
    auto& displays = juce::Desktop::getInstance().getDisplays();
    auto bounds = peer->getBounds();
    auto* display = displays.getDisplayForRect (bounds);
    // The position the window system reports is preferred; the framework's own bounds, converted
    // to pixels, stand in when there is none.
    auto origin = windowOriginOnScreen (*peer).value_or (displays.logicalToPhysical (bounds, display).getPosition());
    return Placement { component, window, origin, (float) screenPixelsPerUnit (window->getDesktopScaleFactor(), display) };
}

juce::Rectangle<int> AccessibleTree::getPixelsOnScreen (Id id) const
{
    auto placement = placementOf (id);

    if (! placement.has_value())
        return {};

    // The area is taken within the window, scaled, and then moved by the window's origin in
    // pixels. Edges are rounded, not sizes: at scale 1.25, x 11 and width 21 give edges 13.75 and
    // 40, so 14 and 40, a width of 26. Neighbours that share an edge therefore still meet.
    auto area = placement->window->getLocalArea (placement->component, placement->component->getLocalBounds()).toFloat() * placement->scale;
    return area.toNearestIntEdges() + placement->origin;
}

juce::Point<int> AccessibleTree::originOf (Id id, Coordinates coordinates) const
{
    if (coordinates == Coordinates::window)
        return getPixelsOnScreen (windowOf (id)).getPosition();

    // A window's parent is the application, which has no area, so its parent coordinates fall
    // through to the screen's origin, as screen coordinates do.
    if (coordinates == Coordinates::parent)
        if (auto parent = getParent (id); parent != application && parent != none)
            return getPixelsOnScreen (parent).getPosition();

    return {};
}

juce::Rectangle<int> AccessibleTree::getExtents (Id id, Coordinates coordinates) const
{
    auto pixels = getPixelsOnScreen (id);

    // An empty area alone is no reason to stop, since a control of no size still has a position;
    // one that is gone has none.
    if (pixels.isEmpty() && componentOf (id) == nullptr)
        return {};

    return pixels - originOf (id, coordinates);
}

juce::Rectangle<int> AccessibleTree::toPixels (Id id, juce::Rectangle<int> screenArea) const
{
    auto placement = placementOf (id);

    if (! placement.has_value())
        return {};

    // The window's position in framework units is taken off before scaling and its pixel origin
    // added after. With the window at (200, 100), origin (400, 200) and scale 2, an area at (210,
    // 120) sized 30 by 10 becomes (420, 240) sized 60 by 20.
    auto area = (screenArea - placement->window->getScreenPosition()).toFloat() * placement->scale;
    return area.toNearestIntEdges() + placement->origin;
}

std::optional<juce::Point<int>> AccessibleTree::toScreenPoint (Id id, juce::Point<int> pixels, Coordinates coordinates) const
{
    auto placement = placementOf (id);

    if (! placement.has_value())
        return {};

    // The reverse of toPixels(), after first making the point relative to the screen. With the
    // same window and window coordinates, (20, 40) becomes (420, 240), then (10, 20) units into
    // the window, and so (210, 120) on the framework's screen.
    auto units = (pixels + originOf (id, coordinates) - placement->origin).toFloat() / placement->scale;
    return placement->window->getScreenPosition() + units.roundToInt();
}

AccessibleTree::Id AccessibleTree::getObjectAt (Id id, juce::Point<int> pixelsOnScreen) const
{
    auto children = getChildren (id);

    // Of siblings that overlap, the later one is drawn over the earlier.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        auto* component = componentOf (*child);

        if (component == nullptr || ! component->isShowing() || ! getPixelsOnScreen (*child).contains (pixelsOnScreen))
            continue;

        // The front child under the point decides: its own children are searched, and if none is
        // hit the child itself is the answer, without trying the siblings behind it. A grandchild
        // that lies outside its parent's area is therefore not found.
        auto deeper = getObjectAt (*child, pixelsOnScreen);
        return deeper != none ? deeper : *child;
    }

    // No child is under the point. The object asked is not returned in its own place, so the
    // caller must decide whether it counts.
    return none;
}
