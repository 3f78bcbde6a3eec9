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
*/
namespace FrameworkTree
{
juce::AccessibilityHandler* parentOf (const juce::AccessibilityHandler& handler);

std::vector<juce::AccessibilityHandler*> childrenOf (const juce::AccessibilityHandler& handler);

/** Within its parents and its window, in the window's own units. */
bool showsInItsWindow (const juce::AccessibilityHandler& handler);
} // namespace FrameworkTree
