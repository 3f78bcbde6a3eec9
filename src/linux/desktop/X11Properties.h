#pragma once

// The framework's X11 declarations are only visible with this switch.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

#include <initializer_list>
#include <vector>

/** Reading and writing window properties, as the window manager reads them.

    These go straight to Xlib, past the framework's table of X functions, so
    that they may be used inside a function put in that table.
*/
namespace X11Properties
{
/** The atom of a name, made if the server has none yet. */
Atom atom (::Display*, const char* name);

/** Replaces a property with a list of atoms (type ATOM). */
void setAtoms (::Display*, ::Window, Atom property, const std::vector<Atom>& values);

/** Replaces a property with one window (type WINDOW). */
void setWindow (::Display*, ::Window, Atom property, ::Window value);

/** Replaces a property with one number (type CARDINAL). */
void setCardinal (::Display*, ::Window, Atom property, unsigned long value);

/** Replaces a property with text of the given type (STRING, UTF8_STRING). */
void setText (::Display*, ::Window, Atom property, Atom type, const char* bytes, int length);

/** A property's 32-bit values of the given type; empty if it has none or another type. */
std::vector<unsigned long> get32 (::Display*, ::Window, Atom property, Atom type);
} // namespace X11Properties

#endif
