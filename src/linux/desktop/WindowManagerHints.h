#pragma once

#include <memory>

/** Gives every window the program opens what a window manager relies on,
    beyond what the framework writes:

    - WM_CLIENT_MACHINE beside the framework's _NET_WM_PID, so that a manager
      may end a hung window by its pid, on this machine only;
    - _NET_WM_PING among WM_PROTOCOLS, with the framework's answer sent where a
      manager hears it (to the root, for substructure redirect and notify);
    - _NET_WM_NAME and _NET_WM_ICON_NAME as UTF8_STRING, with the title;
    - a client leader (WM_CLIENT_LEADER), an unmapped window of its own, which
      is also the window group of WM_HINTS;
    - _NET_WM_WINDOW_TYPE ending in a type every manager knows, after the
      framework's _KDE_NET_WM_WINDOW_TYPE_OVERRIDE;
    - WM_CLASS named as the user may ask: its res_name from RESOURCE_NAME, else
      the base name of argv[0]; its res_class the application's name.

    Create it before the first window and delete it after the last, while the
    display is open. X11 only; elsewhere it does nothing.
*/
class WindowManagerHints
{
public:
    WindowManagerHints();
    ~WindowManagerHints();

    /** WM_CLASS's res_name for the given RESOURCE_NAME (null if unset) and argv[0]. */
    static const char* resourceName (const char* resourceNameVariable, const char* argv0);

private:
    struct Hook;
    std::unique_ptr<Hook> hook;
};
