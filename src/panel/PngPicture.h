#pragma once

#include <juce_graphics/juce_graphics.h>

/** A PNG picture decoded straight into the image it becomes: the same pixels
    as the framework's decoder gives, without its second full-size copy of
    them, which would add the picture's size again to the program's peak memory.
    An invalid image when the bytes are no PNG that can be read to its end.
*/
juce::Image decodePngPicture (const void* data, size_t size);
