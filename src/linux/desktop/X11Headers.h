#pragma once

// The framework declares its X11 types and functions only with this switch, and
// only if it is set before its GUI header is first read: include this first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
