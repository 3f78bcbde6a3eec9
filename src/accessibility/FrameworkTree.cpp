/*
 * Derives parents and children of accessibility handlers from the components' focus containers,
 * passing over handlers that are ignored or do not show. Going up, a hidden handler gives way to
 * its nearest shown ancestor; going down, to its first shown descendant. The two directions lean
 * on each other: childrenOf keeps a candidate only if following parentOf from it reaches the
 * handler asked about.
 */
#include "FrameworkTree.h"

#include <algorithm>

namespace
{
using juce::AccessibilityHandler;

AccessibilityHandler* enclosingHandler (juce::Component* component)
{
    for (; component != nullptr; component = component->getParentComponent())
        if (auto* handler = component->getAccessibilityHandler())
            return handler;

    return nullptr;
}

bool isShownAndHeeded (const AccessibilityHandler& handler)
{
    return ! handler.isIgnored() && FrameworkTree::showsInItsWindow (handler);
}

/** The nearest of it and its ancestors that a reader is shown. */
AccessibilityHandler* shownAncestor (AccessibilityHandler* handler)
{
    while (handler != nullptr && ! isShownAndHeeded (*handler))
    {
        auto* parent = FrameworkTree::parentOf (*handler);

        // The topmost handler is returned even when it is not shown itself, so a run of hidden
        // ancestors still ends in a parent and not in null.
        if (parent == nullptr)
            break;

        handler = parent;
    }

    return handler;
}

AccessibilityHandler* firstShown (const std::vector<AccessibilityHandler*>& handlers)
{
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
        // Steps up before comparing, so a handler is not its own ancestor. childrenOf needs that:
        // a candidate without a handler of its own can resolve to the very container being listed.
        handler = FrameworkTree::parentOf (*handler);

        if (handler == &ancestor)
            return true;
    }

    return false;
}
} // namespace

bool FrameworkTree::showsInItsWindow (const AccessibilityHandler& handler)
{
    if (handler.getCurrentState().isAccessibleOffscreen())
        return true;

    auto& component = handler.getComponent();

    // One parent that clips it fully is enough to hide it: at x 120 in a parent 100 wide, the
    // intersection is empty.
    for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (c->getBoundsInParent().getIntersection (c->getParentComponent()->getLocalBounds()).isEmpty())
            return false;

    auto* window = component.getTopLevelComponent();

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

    // Only a focus container or a top-level component has children here.
    if (! component.isFocusContainer() && component.getParentComponent() != nullptr)
        return {};

    std::vector<AccessibilityHandler*> children;

    auto add = [&] (juce::Component* candidate)
    {
        auto* found = enclosingHandler (candidate);

        if (found == nullptr || ! found->getCurrentState().isFocusable() || ! isAncestorOf (handler, found))
            return;

        if (auto* shown = shownDescendant (found); shown != nullptr && std::find (children.begin(), children.end(), shown) == children.end())
            children.push_back (shown);
    };

    if (auto traverser = component.createFocusTraverser())
    {
        // The default component goes first, so it leads the list; when the full traversal meets it
        // again, the search in add drops the repeat.
        add (traverser->getDefaultComponent (&component));

        for (auto* candidate : traverser->getAllComponents (&component))
            add (candidate);
    }

    return children;
}
