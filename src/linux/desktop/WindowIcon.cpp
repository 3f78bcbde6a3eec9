// First: it switches on the framework's X11 declarations.
#include "X11Properties.h"

#include "WindowIcon.h"

#include <png.h>

std::vector<unsigned long> WindowIcon::getPropertyValues (const Picture& picture)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&png, picture.png, picture.bytes) == 0)
        return {};

        // Read as 32-bit words 0xAARRGGBB in this machine's byte order: B, G, R, A in memory on a little-endian one.
#if JUCE_LITTLE_ENDIAN
    png.format = PNG_FORMAT_BGRA;
#else
    png.format = PNG_FORMAT_ARGB;
#endif

    std::vector<juce::uint32> pixels ((size_t) png.width * png.height);

    if (png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        png_image_free (&png);
        return {};
    }

    std::vector<unsigned long> values { png.width, png.height };
    values.insert (values.end(), pixels.begin(), pixels.end());
    return values;
}

#if JUCE_LINUX

struct WindowIcon::Hook
{
    explicit Hook (std::vector<Picture> shown)
    {
        pictures = std::move (shown);
        frameworkMapWindow = X11Properties::swapIn (&juce::X11Symbols::xMapWindow, mapWithIcon);
    }

    ~Hook()
    {
        X11Properties::putBack (&juce::X11Symbols::xMapWindow, mapWithIcon, frameworkMapWindow);
    }

    /** The peer whose window this is, if it is one that a window manager lists. */
    static juce::ComponentPeer* findListedPeer (::Window window)
    {
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i); (::Window) peer->getNativeHandle() == window)
                return (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0 ? peer : nullptr;

        return nullptr;
    }

    // The framework calls this with the display locked, which Xlib lets its own thread lock again.
    static void mapWithIcon (::Display* display, ::Window window)
    {
        if (! given.contains (window) && findListedPeer (window) != nullptr)
        {
            given.add (window);
            setIcon (display, window);
        }

        frameworkMapWindow (display, window);
    }

    /** One size a request, smallest first, each as big as the server takes: a
        server without big requests goes without the largest picture.
    */
    static void setIcon (::Display* display, ::Window window)
    {
        auto property = X11Properties::atom (display, "_NET_WM_ICON");
        auto largestRequest = XExtendedMaxRequestSize (display) > 0 ? XExtendedMaxRequestSize (display) : XMaxRequestSize (display);
        auto mode = PropModeReplace;

        for (auto& picture : pictures)
        {
            auto values = getPropertyValues (picture);

            // In 4-byte units, with the request's own 6 (or 7, when big).
            if (values.empty() || (long) values.size() + 7 > largestRequest)
                continue;

            XChangeProperty (display, window, property, XA_CARDINAL, 32, mode, reinterpret_cast<const unsigned char*> (values.data()), (int) values.size());
            mode = PropModeAppend;
        }
    }

    static inline juce::X11Symbols::XMapWindow frameworkMapWindow = nullptr;
    static inline juce::Array<::Window> given;
    static inline std::vector<Picture> pictures;
};

#else

struct WindowIcon::Hook
{
    explicit Hook (std::vector<Picture>) {}
};

#endif

WindowIcon::WindowIcon (std::vector<Picture> pictures)
    : hook (std::make_unique<Hook> (std::move (pictures)))
{
}

WindowIcon::~WindowIcon() = default;
