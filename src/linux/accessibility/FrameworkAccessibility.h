#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the framework's components tell a screen reader. On Windows and macOS
    the framework hands it to the system itself; on Linux it has no one to tell,
    so its native entry points (FrameworkHooks.cpp, compiled into the framework
    in place of its empty ones) pass it on to the listener set here.

    Linux only.
*/
namespace FrameworkAccessibility
{
enum class Event
{
    // The framework's own, internal to its module.
    elementCreated,
    elementDestroyed,
    elementMovedOrResized,
    focusChanged,
    windowOpened,
    windowClosed,

    // juce::AccessibilityEvent, which components and their owners send.
    valueChanged,
    titleChanged,
    structureChanged,
    textSelectionChanged,
    textChanged,
    rowSelectionChanged
};

class Listener
{
public:
    virtual ~Listener() = default;

    /** Called on the message thread, often from inside the framework (a
        handler being created, a component being deleted): the listener only
        takes note here, and reads the components later.
    */
    virtual void accessibilityEvent (const juce::AccessibilityHandler& handler, Event event) = 0;

    virtual void announcementPosted (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority) = 0;
};

/** One listener at a time; nullptr for none. */
void setListener (Listener* listener);
} // namespace FrameworkAccessibility
