#pragma once

#include <cstdint>
#include <string>

/** The framework's key events, each held before the framework handles it
    while a listener is set: a screen reader's commands must not reach the
    window. FrameworkHooks.cpp catches them in the framework's X11 event
    dispatch, before any of the framework's own handling.

    Linux only; message thread only.
*/
namespace FrameworkKeys
{
struct Key
{
    bool isPress = true;
    uint32_t keysym = 0;  // as the keyboard's state makes it (Shift, Num Lock)
    uint32_t keycode = 0; // the key itself
    uint32_t state = 0;   // the X modifier mask when it happened
    uint32_t time = 0;    // the X server's time, in ms
    std::string text;     // what it types, UTF-8; empty for none
};

class Listener
{
public:
    virtual ~Listener() = default;

    /** A key event held: the framework sees it once finishOldest says so, in order. */
    virtual void keyHeld (const Key& key) = 0;
};

/** One listener at a time. nullptr: no key is held from now on, and those
    held go on to the framework, in order.
*/
void setListener (Listener* listener);

/** The oldest held key goes on to the framework (handle) or is dropped. */
void finishOldest (bool handle);
} // namespace FrameworkKeys
