#include "PngPicture.h"

#include <png.h>

juce::Image decodePngPicture (const void* data, size_t size)
{
    // libpng's simplified reading keeps its error handling to itself.
    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (data == nullptr || png_image_begin_read_from_memory (&png, data, size) == 0)
        return {};

    // Eight bits a channel, in the byte order of the framework's ARGB pixels here, not yet premultiplied.
    png.format = PNG_FORMAT_BGRA;

    juce::Image image (juce::Image::ARGB, (int) png.width, (int) png.height, false);

    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        static_assert (sizeof (juce::PixelARGB) == 4 && juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexA == 3,
                       "the framework's ARGB pixels are stored as B, G, R, A");

        if (png_image_finish_read (&png, nullptr, pixels.data, (png_int_32) pixels.lineStride, nullptr) == 0)
        {
            png_image_free (&png);
            return {};
        }

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->premultiply();
    }

    return image;
}
