/*
 * Works out the tree a screen reader is shown from the framework's components, their focus
 * containers and their handlers. parentOf climbs from container to container, and childrenOf
 * gathers candidates below a container and keeps those whose parentOf chain leads back to it, so
 * both directions rest on the same rule. Both pass over handlers that are ignored or out of view,
 * using stateOf for components behind a modal one. No result is cached: each call reads the
 * components as they are then.
 */
#include "FrameworkTree.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <typeinfo>

namespace
{
using juce::AccessibilityHandler;

// Starts with the component itself, so the result may belong to it or to any component around it.
AccessibilityHandler* enclosingHandler (juce::Component* component)
{
    for (; component != nullptr; component = component->getParentComponent())
        if (auto* handler = component->getAccessibilityHandler())
            return handler;

    return nullptr;
}

/** Where the framework's traverser puts each component: its explicit order, those on top, top to bottom, left to right. */
auto traversalOrder (const juce::Component* c)
{
    auto order = c->getExplicitFocusOrder();
    // An order of 0 means none was set and sorts last: orders 2, 0, 1 come out as 1, 2, 0.
    return std::make_tuple (order > 0 ? order : std::numeric_limits<int>::max(), c->isAlwaysOnTop() ? 0 : 1, c->getY(), c->getX());
}

/** What the framework's traverser gives, in its order, the disabled components too. */
void findAllComponents (juce::Component& parent, std::vector<juce::Component*>& components)
{
    std::vector<juce::Component*> local;

    // Skipping an invisible component leaves out everything inside it too.
    for (auto* c : parent.getChildren())
        if (c->isVisible())
            local.push_back (c);

    // Stable, so components with equal keys keep their order as children.
    std::stable_sort (local.begin(), local.end(), [] (const juce::Component* a, const juce::Component* b)
                      { return traversalOrder (a) < traversalOrder (b); });

    for (auto* c : local)
    {
        components.push_back (c);

        // A focus container is listed, but what it holds belongs to its own childrenOf.
        if (! c->isFocusContainer())
            findAllComponents (*c, components);
    }
}

bool isShownAndHeeded (const AccessibilityHandler& handler)
{
    return ! FrameworkTree::isIgnored (handler) && FrameworkTree::showsInItsWindow (handler);
}

/** The nearest of it and its ancestors that a reader is shown. */
AccessibilityHandler* shownAncestor (AccessibilityHandler* handler)
{
    while (handler != nullptr && ! isShownAndHeeded (*handler))
    {
        auto* parent = FrameworkTree::parentOf (*handler);

        // The topmost handler is returned even when it is not shown, so only a null argument gives
        // null.
        if (parent == nullptr)
            break;

        handler = parent;
    }

    return handler;
}

AccessibilityHandler* firstShown (const std::vector<AccessibilityHandler*>& handlers)
{
    // The whole list is tried before any descendants: a shown sibling wins over what lies below an
    // earlier one.
    for (auto* handler : handlers)
        if (isShownAndHeeded (*handler))
            return handler;

    for (auto* handler : handlers)
        if (auto* shown = firstShown (FrameworkTree::childrenOf (*handler)))
            return shown;

    return nullptr;
}

/** It, or where it is not shown, the first of its descendants that is. */
AccessibilityHandler* shownDescendant (AccessibilityHandler* handler)
{
    if (handler != nullptr && ! isShownAndHeeded (*handler))
        return firstShown (FrameworkTree::childrenOf (*handler));

    return handler;
}

bool isAncestorOf (const AccessibilityHandler& ancestor, const AccessibilityHandler* handler)
{
    while (handler != nullptr)
    {
        // Steps up before comparing, so a handler is not its own ancestor.
        handler = FrameworkTree::parentOf (*handler);

        if (handler == &ancestor)
            return true;
    }

    return false;
}
} // namespace

bool FrameworkTree::isUnchoosableItem (const AccessibilityHandler& handler)
{
    if (handler.getRole() != juce::AccessibilityRole::ignored || handler.getTitle().isEmpty())
        return false;

    // An item is given an ignored handler, with the item's text as its title, when it cannot be triggered.
    auto* window = handler.getComponent().getTopLevelComponent();
    // A window's own handler is not an item in it, so the top-level component is ruled out.
    auto* windowHandler = window != &handler.getComponent() ? window->getAccessibilityHandler() : nullptr;
    return windowHandler != nullptr && windowHandler->getRole() == juce::AccessibilityRole::popupMenu;
}

bool FrameworkTree::isIgnored (const AccessibilityHandler& handler)
{
    return handler.isIgnored() && ! isUnchoosableItem (handler);
}

bool FrameworkTree::isBlockedByModal (const juce::Component& component)
{
    // An invisible modal component counts as blocking nothing.
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && modal->isVisible() && component.isCurrentlyBlockedByAnotherModalComponent();
}

// The framework gives a blocked component an empty state. childrenOf keeps only focusable
// handlers, so without the repair here a modal dialog would empty the tree behind it.
juce::AccessibleState FrameworkTree::stateOf (const AccessibilityHandler& handler)
{
    auto state = handler.getCurrentState();
    auto& component = handler.getComponent();

    if (state.isIgnored() || ! isBlockedByModal (component))
        return state;

    // A label being edited hands its place to its editor.
    if (auto* label = dynamic_cast<const juce::Label*> (&component); label != nullptr && label->isBeingEdited())
        return state;

    // What the framework's own state would have been: everything is focusable to it.
    state = state.withFocusable();
    return handler.hasFocus (false) ? state.withFocused() : state;
}

bool FrameworkTree::showsInItsWindow (const AccessibilityHandler& handler)
{
    if (stateOf (handler).isAccessibleOffscreen())
        return true;

    auto& component = handler.getComponent();

    // Each component must overlap its parent; one at y 120 in a parent 100 high does not, nor does
    // one of zero size.
    for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (c->getBoundsInParent().getIntersection (c->getParentComponent()->getLocalBounds()).isEmpty())
            return false;

    auto* window = component.getTopLevelComponent();

    // Pairwise overlap is not enough. In a window 100 high, a parent at y 80, 50 high, with a
    // child at y 30, 20 high, passes the loop, yet the child starts at 110.
    return window->getPeer() != nullptr && ! window->getLocalArea (&component, component.getLocalBounds()).getIntersection (window->getLocalBounds()).isEmpty();
}

AccessibilityHandler* FrameworkTree::parentOf (const AccessibilityHandler& handler)
{
    if (auto* container = handler.getComponent().findFocusContainer())
        return shownAncestor (enclosingHandler (container));

    return nullptr;
}

std::vector<AccessibilityHandler*> FrameworkTree::childrenOf (const AccessibilityHandler& handler)
{
    auto& component = const_cast<juce::Component&> (handler.getComponent());

    // Components inside a non-container belong to the container around it. A top-level component
    // counts as a container even when not marked as one.
    if (! component.isFocusContainer() && component.getParentComponent() != nullptr)
        return {};

    std::vector<AccessibilityHandler*> children;

    auto add = [&] (juce::Component* candidate)
    {
        auto* found = enclosingHandler (candidate);

        // A candidate without a handler may resolve to this handler or one above it; the ancestor
        // test rejects those.
        if (found == nullptr || ! stateOf (*found).isFocusable() || ! isAncestorOf (handler, found))
            return;

        // Several candidates can resolve to one handler, which is listed once, at its first place.
        if (auto* shown = shownDescendant (found); shown != nullptr && std::find (children.begin(), children.end(), shown) == children.end())
            children.push_back (shown);
    };

    // A traverser of a component's own has the last word; the framework's own leaves out the disabled.
    std::vector<juce::Component*> candidates;

    // The exact type is compared, so a subclass of juce::FocusTraverser counts as a component's
    // own.
    if (auto traverser = component.createFocusTraverser(); traverser != nullptr && typeid (*traverser) != typeid (juce::FocusTraverser))
        candidates = traverser->getAllComponents (&component);
    else
        findAllComponents (component, candidates);

    for (auto* candidate : candidates)
        add (candidate);

    return children;
}
