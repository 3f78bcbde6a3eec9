#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The framework's accessibility tree, parents and children, as its handlers
    give them (a window's focus order, each focus container holding what it
    contains), with one test of its made right: whether a component shows in
    its window. The framework (JUCE 7.0.5) compares the component's area in
    the window's scaled units with the window's size in its own, so at a
    desktop scale other than 1 it drops whatever lies beyond the unscaled
    size: at 1.5x, Refresh and everything right of or below it.

    Two more made right. Behind a modal component (a list's pop-up) the
    framework empties every handler's state, which would take the window's
    controls out of its tree while the pop-up is open: a reader keeps them,
    as it keeps a window behind a menu, and only what it may do there changes.
    And its traverser leaves out disabled components, which a reader hears as
    there but not sensitive (the title bar's buttons while the window is
    inactive).
*/
namespace FrameworkTree
{
juce::AccessibilityHandler* parentOf (const juce::AccessibilityHandler& handler);

std::vector<juce::AccessibilityHandler*> childrenOf (const juce::AccessibilityHandler& handler);

/** Its state as the framework gives it, with what a modal component behind
    which it lies takes away given back.
*/
juce::AccessibleState stateOf (const juce::AccessibilityHandler& handler);

/** A pop-up menu's item that cannot be chosen, such as the "(no choices)" an
    empty list shows: the framework leaves it out, a reader hears it there.
*/
bool isUnchoosableItem (const juce::AccessibilityHandler& handler);

/** Whether the framework leaves it out of its tree, and a reader does too. */
bool isIgnored (const juce::AccessibilityHandler& handler);

/** Whether a modal component shown takes the input it would get. */
bool isBlockedByModal (const juce::Component& component);

/** Within its parents and its window, in the window's own units. */
bool showsInItsWindow (const juce::AccessibilityHandler& handler);

/** Every component below one, whatever its handler says, hidden ones too; each before its children. */
template<typename Visit>
void forEachComponentBelow (juce::Component& parent, Visit&& visit)
{
    for (auto* child : parent.getChildren())
    {
        visit (*child);
        forEachComponentBelow (*child, visit);
    }
}
} // namespace FrameworkTree
