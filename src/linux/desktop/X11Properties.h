#pragma once

#include "linux/desktop/X11Headers.h"

#if JUCE_LINUX || JUCE_BSD

#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

/** Atoms, window properties and client messages, as the window manager and
    the desktop's other clients read and send them.

    These go straight to Xlib, past the framework's table of X functions, so
    that they may be used inside a function put in that table.
*/
namespace X11Properties
{
/** The atom of a name, made if the server has none yet. */
Atom atom (::Display*, const char* name);

/** The atom of a name only if the server has one already; None otherwise. */
Atom existingAtom (::Display*, const char* name);

/** Replaces a property with a list of atoms (type ATOM). */
void setAtoms (::Display*, ::Window, Atom property, const std::vector<Atom>& values);

/** Replaces a property with one window (type WINDOW). */
void setWindow (::Display*, ::Window, Atom property, ::Window value);

/** Replaces a property with one number (type CARDINAL). */
void setCardinal (::Display*, ::Window, Atom property, unsigned long value);

/** Replaces a property with text of the given type (STRING, UTF8_STRING). */
void setText (::Display*, ::Window, Atom property, Atom type, const char* bytes, int length);

/** A property's 32-bit values of the given type, at most `longest` of them;
    empty if it has none or another type.
*/
std::vector<unsigned long> get32 (::Display*, ::Window, Atom property, Atom type, long longest = 64);

/** A property's bytes of the given type (format 8), at most `longest` times
    four of them; nothing if it has none, another type or another format.
*/
std::optional<juce::MemoryBlock> get8 (::Display*, ::Window, Atom property, Atom type, long longest = std::numeric_limits<long>::max() / 4);

/** A client message about `window` sent to `destination` for the clients that
    select `eventMask` there: up to 20 bytes of data, in the given format (8 or 32).
*/
void sendClientMessage (::Display*, ::Window destination, long eventMask, ::Window window, Atom type, int format, const void* data, size_t bytes);

//==============================================================================
/** Puts `ours` in the place of one of the framework's X11 functions (a slot of
    juce::X11Symbols); returns the function it took the place of, which ours
    calls on.
*/
template<typename Function>
Function swapIn (Function juce::X11Symbols::*slot, Function ours)
{
    return std::exchange (juce::X11Symbols::getInstance()->*slot, ours);
}

/** Puts back what `ours` took the place of, if the slot still holds ours:
    whatever took its place after ours keeps it. Nothing once the framework's
    table is gone.
*/
template<typename Function>
void putBack (Function juce::X11Symbols::*slot, Function ours, Function theirs)
{
    if (auto* x11 = juce::X11Symbols::getInstanceWithoutCreating(); x11 != nullptr && x11->*slot == ours)
        x11->*slot = theirs;
}
} // namespace X11Properties

#endif
