/*
 * Tells screen readers what changed, by comparing two snapshots of the accessible tree rather than
 * translating the framework's notifications one by one. A notification that matters only schedules
 * an update, so a burst of them costs one comparison. announceChanges then takes a new snapshot
 * with look, sets it against the one kept in seen, and emits removals, additions, changed
 * properties, window activation and focus, in that order, before keeping the new one. Posted
 * announcements bypass the snapshots and are sent at once.
 */
#include "AtspiEvents.h"

#include "FrameworkTree.h"

namespace
{
using Atspi::State;
using Id = AccessibleTree::Id;

// The value of events that have none of their own to tell: a variant holding the integer 0.
void appendInt (sd_bus_message* m) { sd_bus_message_append (m, "v", "i", (int32_t) 0); }

/** An event whose value is a text: a name, or what a text gained or lost. */
void emitText (AtspiServer& server, Id source, const char* interface, const char* member, const char* detail, int detail1, int detail2, const juce::String& text)
{
    server.emit (source, interface, member, detail, detail1, detail2, [&text] (sd_bus_message* m)
                 { sd_bus_message_append (m, "v", "s", text.toRawUTF8()); });
}

// Announced by the window events and the focus events of their own.
constexpr Atspi::StateSet ownEvents = Atspi::bit (State::focused) | Atspi::bit (State::active);
} // namespace

AtspiEvents::AtspiEvents (AccessibleTree& t, AtspiServer& s)
    : tree (t)
    , server (s)
{
    // The first snapshot and focus are taken before listening starts. They are the baseline, so
    // what already exists is not announced as added.
    seen = look();
    focus = tree.getFocus();

    FrameworkAccessibility::setListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

// The pending update is cancelled first, and both listeners are removed, so that nothing calls
// back into a half-destroyed object. Watched components that are already gone have become null and
// are skipped.
AtspiEvents::~AtspiEvents()
{
    cancelPendingUpdate();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    FrameworkAccessibility::setListener (nullptr);

    for (auto& [address, component] : watched)
        if (component != nullptr)
            component->removeComponentListener (this);
}

//==============================================================================
void AtspiEvents::accessibilityEvent (const juce::AccessibilityHandler& handler, FrameworkAccessibility::Event event)
{
    using E = FrameworkAccessibility::Event;

    switch (event)
    {
        // Made as the tree is read, and moved in a layout that does not change.
        case E::elementCreated:
        // Returning here skips the scheduling below, so neither of these two leads to a
        // comparison.
        case E::elementMovedOrResized:
            return;

        // Often from inside a component's destructor: only its address is used.
        case E::elementDestroyed:
            tree.forget (&handler.getComponent());
            break;

        // These need no handling of their own: which object changed, and how, comes out of the
        // comparison.
        case E::focusChanged:
        case E::windowOpened:
        case E::windowClosed:
        case E::valueChanged:
        case E::titleChanged:
        case E::structureChanged:
        case E::textSelectionChanged:
        case E::textChanged:
        case E::rowSelectionChanged:
            break;
    }

    triggerAsyncUpdate();
}

void AtspiEvents::announcementPosted (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority)
{
    // AT-SPI's politeness: 1 polite, 2 assertive.
    auto politeness = priority == juce::AccessibilityHandler::AnnouncementPriority::high ? 2 : 1;

    // The source is the application rather than the object that spoke, and the politeness travels
    // as the first detail number.
    emitText (server, AccessibleTree::application, Atspi::objectEvents, "Announcement", "", politeness, 0, text);
    server.flush();
}

//==============================================================================
AtspiEvents::Seen AtspiEvents::lookAt (Id id, Id parent, int index, bool inTree)
{
    Seen s;
    s.parent = parent;
    s.index = index;
    s.inTree = inTree;
    s.name = tree.getName (id);
    s.description = tree.getDescription (id);
    s.states = tree.getStates (id);

    // An object without a ranged value keeps an empty optional, which differs from a value of 0.
    if (auto* value = tree.getRangedValue (id))
        s.value = value->getCurrentValue();

    // Protected text, such as a password, stays out of the snapshot, so announceChanges has no
    // contents of it to send as an insertion.
    if (auto* text = tree.getText (id); text != nullptr && ! text->isDisplayingProtectedText())
        s.text = text->getAllText();

    return s;
}

void AtspiEvents::watchComponentsOf (juce::Component& window)
{
    auto watch = [this] (juce::Component& c)
    {
        auto& entry = watched[&c];

        // The map is keyed by address, and a new component can get the address of a deleted one.
        // The old entry is null by then and so differs from &c, which makes the new component be
        // listened to. One already watched compares equal and is not registered twice.
        if (entry.getComponent() != &c)
        {
            entry = &c;
            c.addComponentListener (this);
        }
    };

    watch (window);
    FrameworkTree::forEachComponentBelow (window, watch);
}

std::map<AccessibleTree::Id, AtspiEvents::Seen> AtspiEvents::look()
{
    // Components gone are no longer watched.
    for (auto entry = watched.begin(); entry != watched.end();)
        entry = entry->second == nullptr ? watched.erase (entry) : std::next (entry);

    std::map<Id, Seen> now;

    std::function<void (Id, Id, int)> visit = [&] (Id id, Id parent, int index)
    {
        // An object reached twice keeps its first parent and index. As it is entered in the map
        // before its children are visited, a loop in the tree would end here too.
        if (now.count (id) != 0)
            return;

        now[id] = lookAt (id, parent, index, true);
        auto children = tree.getChildren (id);

        for (size_t i = 0; i < children.size(); ++i)
            visit (children[i], id, (int) i);
    };

    // The application is the root: it has no parent, and -1 stands for no position among siblings.
    visit (AccessibleTree::application, AccessibleTree::none, -1);

    for (auto* window : tree.getWindows())
        watchComponentsOf (*window);

    // What was shown and is hidden now is still followed, while on a window: it may show again.
    for (auto& entry : seen)
        if (auto id = entry.first; now.count (id) == 0 && tree.handlerOf (id) != nullptr)
            now[id] = lookAt (id, tree.getParent (id), -1, false);

    return now;
}

// Repeats the present situation from the last snapshot, without looking again or waiting for a
// change. The active window goes before the focus, the same order announceChanges uses.
void AtspiEvents::announceWhereTheUserIs()
{
    for (auto& entry : seen)
    {
        auto id = entry.first;
        auto& s = entry.second;

        if (s.parent == AccessibleTree::application && (s.states & Atspi::bit (State::active)) != 0)
            announceActive (id, s.name, true);
    }

    if (focus != AccessibleTree::none)
        announceFocus (focus);

    server.flush();
}

//==============================================================================
void AtspiEvents::announceState (Id id, State state, bool on)
{
    server.emit (id, Atspi::objectEvents, "StateChanged", Atspi::nameOf (state), on ? 1 : 0, 0, appendInt);
}

void AtspiEvents::announceActive (Id window, const juce::String& name, bool isActive)
{
    // Activation is told twice over, as a window event and as a state. announceStates is called
    // without the active state, so the state does not go out a second time.
    emitText (server, window, Atspi::windowEvents, isActive ? "Activate" : "Deactivate", "", 0, 0, name);
    announceState (window, State::active, isActive);
}

void AtspiEvents::announceFocus (Id id)
{
    // Focus goes out both as a changed state and as an event of its own, for readers listening to
    // either.
    announceState (id, State::focused, true);
    server.emit (id, Atspi::focusEvents, "Focus", "", 0, 0, appendInt);
}

void AtspiEvents::announceStates (Id id, Atspi::StateSet before, Atspi::StateSet now, Atspi::StateSet which)
{
    // The exclusive or leaves the states that differ. From 0110 to 0011 it gives 0101: state 0 is
    // announced as on and state 2 as off, while state 1, held both times, is passed over.
    auto changed = (before ^ now) & which;

    for (uint32_t s = 0; s < (uint32_t) State::lastDefined; ++s)
        if ((changed & Atspi::bit ((State) s)) != 0)
            announceState (id, (State) s, (now & Atspi::bit ((State) s)) != 0);
}

void AtspiEvents::announceChanges()
{
    // The comparison below covers whatever a scheduled update would have found, so one still
    // waiting is dropped.
    cancelPendingUpdate();

    auto now = look();
    auto wasInTree = [this] (Id id)
    {
        auto found = seen.find (id);
        return found != seen.end() && found->second.inTree;
    };
    auto isInTree = [&now] (Id id)
    {
        auto found = now.find (id);
        return found != now.end() && found->second.inTree;
    };

    // What left the tree: a window closed, a control hidden, a component gone.
    for (auto& entry : seen)
    {
        auto id = entry.first;
        auto& before = entry.second;

        // Being in the tree and being followed are different things: a hidden object can still be
        // in now, marked as out of the tree, and it counts as having left.
        if (! before.inTree || isInTree (id))
            continue;

        // Only the top of a removed branch is reported. When a list with three items goes, the
        // items' parent is out of the tree too, so there is one "remove", with the index the list
        // had before.
        if (isInTree (before.parent))
            server.emitWithObject (before.parent, "ChildrenChanged", "remove", before.index, id);

        if (before.parent == AccessibleTree::application)
            emitText (server, id, Atspi::windowEvents, "Destroy", "", 0, 0, before.name);

        // Gone, or gone with its window: readers forget it.
        if (now.count (id) == 0)
            server.emitRemovedFromCache (id);
    }

    // What joined it, parents before their children.
    std::function<void (Id)> announceAdded = [&] (Id id)
    {
        auto& s = now.at (id);

        if (! wasInTree (id))
        {
            // The object is put in readers' caches before the events below refer to it.
            server.emitAddedToCache (id);

            // As with removal, a new branch gives one "add" at its top, since deeper objects have
            // a parent that is new as well.
            if (wasInTree (s.parent))
                server.emitWithObject (s.parent, "ChildrenChanged", "add", s.index, id);

            if (s.parent == AccessibleTree::application)
                emitText (server, id, Atspi::windowEvents, "Create", "", 0, 0, s.name);
        }

        // The children are read from the tree again, so those not in the snapshot are filtered
        // out. Without that now.at would throw.
        for (auto child : tree.getChildren (id))
            if (isInTree (child) && now.at (child).parent == id)
                announceAdded (child);
    };

    announceAdded (AccessibleTree::application);

    // What changed of what was there and still is.
    for (auto& entry : now)
    {
        auto id = entry.first;
        auto& s = entry.second;

        auto found = seen.find (id);

        // An object new to the snapshot has nothing to compare with, and its arrival has been
        // announced above. Hidden objects still followed do take part, so their changes of state
        // are told.
        if (found == seen.end())
            continue;

        auto& before = found->second;

        if (s.name != before.name)
            emitText (server, id, Atspi::objectEvents, "PropertyChange", "accessible-name", 0, 0, s.name);

        if (s.description != before.description)
            emitText (server, id, Atspi::objectEvents, "PropertyChange", "accessible-description", 0, 0, s.description);

        // A value that disappears is not announced, as there would be no number to send.
        if (s.value.has_value() && s.value != before.value)
            server.emit (id, Atspi::objectEvents, "PropertyChange", "accessible-value", 0, 0, [&s] (sd_bus_message* m)
                         { sd_bus_message_append (m, "v", "d", *s.value); });

        // The text is replaced as a whole, without looking for the part that differs. From "abc"
        // to "abcd" the reader gets a delete of 3 characters at 0, then an insert of 4 at 0. The
        // delete has to come first, or the positions would not fit.
        if (s.text != before.text)
        {
            if (before.text.isNotEmpty())
                emitText (server, id, Atspi::objectEvents, "TextChanged", "delete", 0, before.text.length(), before.text);

            if (s.text.isNotEmpty())
                emitText (server, id, Atspi::objectEvents, "TextChanged", "insert", 0, s.text.length(), s.text);
        }

        announceStates (id, before.states, s.states, ~ownEvents);
    }

    // The window the user works in, the one left first.
    for (auto becomingActive : { false, true })
    {
        // The first pass sends only deactivations and the second only activations, whatever order
        // the map holds the windows in.
        for (auto& entry : now)
        {
            auto id = entry.first;
            auto& s = entry.second;

            if (s.parent != AccessibleTree::application)
                continue;

            auto found = seen.find (id);
            // A window that was not in the last snapshot counts as inactive, so one that opens
            // active is announced as activated.
            auto wasActive = found != seen.end() && (found->second.states & Atspi::bit (State::active)) != 0;
            auto isActive = (s.states & Atspi::bit (State::active)) != 0;

            if (wasActive == isActive || isActive != becomingActive)
                continue;

            announceActive (id, s.name, isActive);
        }
    }

    // The focus, last: a reader presents it in the window now active.
    if (auto newFocus = tree.getFocus(); newFocus != focus)
    {
        // The loss of focus is told only for an object still followed. One that is gone has
        // already been removed from readers' caches.
        if (now.count (focus) != 0)
            announceState (focus, State::focused, false);

        if (newFocus != AccessibleTree::none)
            announceFocus (newFocus);

        focus = newFocus;
    }

    // The new snapshot becomes the baseline only here, because the lambdas and loops above read
    // both seen and now.
    seen = std::move (now);
    server.flush();
}
