#include "DisplayBusAddress.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>

juce::String accessibilityBusOfDisplay()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return {};

    juce::XWindowSystemUtilities::ScopedXLock xLock;

    // Only if the launcher has ever set it: no atom is made here.
    auto property = XInternAtom (display, "AT_SPI_BUS", True);

    if (property == None)
        return {};

    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    juce::String address;

    if (XGetWindowProperty (display, DefaultRootWindow (display), property, 0, 1024, False, XA_STRING, &type, &format, &items, &remaining, &data) == Success && type == XA_STRING && format == 8 && data != nullptr)
        address = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) items);

    if (data != nullptr)
        XFree (data);

    return address;
}
