#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A control named by a caption beside it: a label that the framework does
    not know belongs to it (an attached label would move itself next to it),
    or one attached to it the framework's way.

    A screen reader hears the caption's text as the control's name, the
    caption's current text, so a name follows its caption; the caption in
    turn says which control it labels. Declaring one changes nothing on the
    screen, and nothing where no bridge reads it (on macOS the framework's
    own bridge names the control by its title).
*/
namespace AccessibleCaption
{
/** The caption of this control from now on; it may be deleted before the control. */
void set (juce::Component& control, juce::Component& caption);

/** The control's caption, or nullptr when it has none (or it is gone): the
    one declared, else a label attached to the control.
*/
juce::Component* of (const juce::Component& control);
} // namespace AccessibleCaption
