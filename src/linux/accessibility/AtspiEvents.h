#pragma once

#include "AtspiServer.h"
#include "FrameworkAccessibility.h"

#include <map>

/** Tells readers what changed, so that they follow without asking again:
    windows opening, closing and becoming active, controls appearing and
    hiding, names, values, checked and other states, the focus.

    It looks again whenever the framework reports something of a component
    (a value, a title, the focus, a window), or a component of a window is
    shown, hidden, added or removed; once for all that happened in one turn of
    the message loop. What differs from the last look is announced.
*/
class AtspiEvents : private FrameworkAccessibility::Listener
    , private juce::ComponentListener
    , private juce::FocusChangeListener
    , private juce::AsyncUpdater
{
public:
    /** Takes the first look, which announces nothing. */
    AtspiEvents (AccessibleTree& tree, AtspiServer& server);
    ~AtspiEvents() override;

    /** Looks now rather than at the next turn of the message loop. */
    void announceChanges();

    /** Tells a reader that has just met the application where the user is:
        the window active, and the focus in it.
    */
    void announceWhereTheUserIs();

private:
    using Id = AccessibleTree::Id;

    struct Seen
    {
        Id parent = AccessibleTree::none;
        int index = -1;
        bool inTree = false;
        juce::String name, description, text;
        Atspi::StateSet states = 0;
        std::optional<double> value;
    };

    std::map<Id, Seen> look();
    Seen lookAt (Id id, Id parent, int index, bool inTree);
    void watchComponentsOf (juce::Component& window);

    void announceStates (Id id, Atspi::StateSet before, Atspi::StateSet now, Atspi::StateSet which);
    void announceState (Id id, Atspi::State state, bool on);
    void announceActive (Id window, const juce::String& name, bool isActive);
    void announceFocus (Id id);

    void accessibilityEvent (const juce::AccessibilityHandler& handler, FrameworkAccessibility::Event event) override;
    void announcementPosted (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority) override;

    void componentVisibilityChanged (juce::Component&) override { triggerAsyncUpdate(); }
    void componentChildrenChanged (juce::Component&) override { triggerAsyncUpdate(); }
    void componentParentHierarchyChanged (juce::Component&) override { triggerAsyncUpdate(); }
    void componentNameChanged (juce::Component&) override { triggerAsyncUpdate(); }
    void componentEnablementChanged (juce::Component&) override { triggerAsyncUpdate(); }
    void componentBeingDeleted (juce::Component&) override { triggerAsyncUpdate(); }
    void globalFocusChanged (juce::Component*) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override { announceChanges(); }

    AccessibleTree& tree;
    AtspiServer& server;
    std::map<Id, Seen> seen;
    Id focus = AccessibleTree::none;
    std::map<juce::Component*, juce::Component::SafePointer<juce::Component>> watched;

    JUCE_DECLARE_NON_COPYABLE (AtspiEvents)
};
