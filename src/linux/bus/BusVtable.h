#pragma once

#include <juce_core/juce_core.h>

// sd-bus's vtable macros use C's designated initialisers: a vtable stands
// between these two.
#define BUS_BEGIN_VTABLE JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wpedantic", "-Wc99-designator", "-Wc++20-designator", "-Wmissing-field-initializers")
#define BUS_END_VTABLE JUCE_END_IGNORE_WARNINGS_GCC_LIKE
