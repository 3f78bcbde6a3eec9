#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

/** The panel's background, where nothing is drawn. */
inline const juce::Colour background (0xff2a2a2a);

/** A colour as a test failure prints it: 0xAARRGGBB. */
inline std::string hex (juce::Colour c) { return juce::String::formatted ("0x%08x", c.getARGB()).toStdString(); }

/** A picture as the PNG file the panel is given. */
inline juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
