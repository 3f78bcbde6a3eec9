// First: it switches on the framework's X11 declarations.
#include "linux/desktop/X11Properties.h"

#include "DisplayBusAddress.h"

#include <X11/Xatom.h>

juce::String accessibilityBusOfDisplay()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return {};

    juce::XWindowSystemUtilities::ScopedXLock xLock;

    // Only if the launcher has ever set it: no atom is made here.
    auto property = X11Properties::existingAtom (display, "AT_SPI_BUS");

    if (property == None)
        return {};

    auto bytes = X11Properties::get8 (display, DefaultRootWindow (display), property, XA_STRING, 1024);
    return bytes.has_value() ? juce::String::fromUTF8 (static_cast<const char*> (bytes->getData()), (int) bytes->getSize()) : juce::String();
}
