/*
 * Wraps the Xlib calls for atoms, properties and client messages, so that callers deal in vectors,
 * blocks and single values. Writers replace the whole property; readers ask for one type and copy
 * the result out before freeing Xlib's buffer. Nothing here locks the display, which is left to
 * the caller.
 */
#include "X11Properties.h"

#if JUCE_LINUX || JUCE_BSD

namespace X11Properties
{
Atom atom (::Display* display, const char* name)
{
    return XInternAtom (display, name, False);
}

Atom existingAtom (::Display* display, const char* name)
{
    return XInternAtom (display, name, True);
}

void setAtoms (::Display* display, ::Window window, Atom property, const std::vector<Atom>& values)
{
    // At format 32 Xlib reads an array of longs, even where a long has 8 bytes, and sends 4 bytes
    // of each. An Atom is an unsigned long, so the vector's storage fits as it is.
    XChangeProperty (display, window, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (values.data()), (int) values.size());
}

void setWindow (::Display* display, ::Window window, Atom property, ::Window value)
{
    XChangeProperty (display, window, property, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&value), 1);
}

void setCardinal (::Display* display, ::Window window, Atom property, unsigned long value)
{
    XChangeProperty (display, window, property, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&value), 1);
}

void setText (::Display* display, ::Window window, Atom property, Atom type, const char* bytes, int length)
{
    XChangeProperty (display, window, property, type, 8, PropModeReplace, reinterpret_cast<const unsigned char*> (bytes), length);
}

std::vector<unsigned long> get32 (::Display* display, ::Window window, Atom property, Atom type, long longest)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    // The length counts 4-byte units, here one value each. A property of another type still counts
    // as Success, so the type is checked below.
    if (XGetWindowProperty (display, window, property, 0, longest, False, type, &actualType, &actualFormat, &count, &remaining, &data) != Success)
        return {};

    std::vector<unsigned long> values;

    // Xlib hands 32-bit values over as longs, whatever their size.
    if (data != nullptr && actualType == type && actualFormat == 32)
        values.assign (reinterpret_cast<unsigned long*> (data), reinterpret_cast<unsigned long*> (data) + count);

    // Xlib may allocate a buffer even when there are no items, so it is freed whatever the checks
    // said.
    if (data != nullptr)
        XFree (data);

    return values;
}

std::optional<juce::MemoryBlock> get8 (::Display* display, ::Window window, Atom property, Atom type, long longest)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<juce::MemoryBlock> bytes;

    // With `longest` 64, up to 256 bytes. A property that exists but is empty gives an empty
    // block, not nothing.
    if (XGetWindowProperty (display, window, property, 0, longest, False, type, &actualType, &actualFormat, &count, &remaining, &data) == Success && actualType == type && actualFormat == 8)
        bytes.emplace (data, count);

    if (data != nullptr)
        XFree (data);

    return bytes;
}

void sendClientMessage (::Display* display, ::Window destination, long eventMask, ::Window window, Atom type, int format, const void* data, size_t bytes)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = format;
    // Extra bytes are cut off and missing ones stay zero. For format 32 the data must be an array
    // of longs, as Xlib reads it so.
    memcpy (event.xclient.data.b, data, juce::jmin (bytes, sizeof (event.xclient.data)));

    XSendEvent (display, destination, False, eventMask, &event);
}
} // namespace X11Properties

#endif
