#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Gives every window the program opens its icon, as task lists, Alt+Tab and
    docks look for it: the program's icon pictures (PNG files, one per size),
    all in the one _NET_WM_ICON property, set before the window is first shown.

    Not the framework's window-icon call: that writes one size, and draws the
    icon into the framework's own title bar as well, which stays as it is.

    While one of these exists, each window the framework shows for the first
    time gets the icon; menus and tooltips, which no window manager lists, do
    not. X11 only; elsewhere the bundle's icon is the program's.
*/
class WindowIcon
{
public:
    /** One size of the icon: a PNG file's bytes, which must outlive the icon. */
    struct Picture
    {
        int size;
        const unsigned char* png;
        size_t bytes;
    };

    /** The pictures smallest first: the property holds them in this order. */
    explicit WindowIcon (std::vector<Picture> pictures);
    ~WindowIcon();

    /** One picture as the property holds it: its width, its height, then its
        pixels row by row as ARGB, not premultiplied. Empty if it cannot be read.
    */
    static std::vector<unsigned long> getPropertyValues (const Picture& picture);

private:
    struct Hook;
    std::unique_ptr<Hook> hook;

    JUCE_DECLARE_NON_COPYABLE (WindowIcon)
};
