#pragma once

#include <juce_core/juce_core.h>

/** The accessibility bus's address as the X display announces it (the
    AT_SPI_BUS property of its root window, which the bus launcher sets), for
    a program that cannot ask the session bus; empty when there is none.

    Linux only.
*/
juce::String accessibilityBusOfDisplay();
