#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** What an X desktop publishes about the scale it wants windows drawn at. */
struct DesktopScaleSettings
{
    /** XSETTINGS Gdk/WindowScalingFactor: GNOME's and Xfce's whole factor. */
    std::optional<int> windowScalingFactor;

    /** XSETTINGS Xft/DPI, in 1024ths of a dot per inch: GNOME's text scaling, Xfce's DPI. */
    std::optional<int> xftDpi;

    /** The X resources as the root window holds them (RESOURCE_MANAGER), where KDE
        and xrdb put Xft.dpi.
    */
    juce::String resources;
};

/** The scale a fixed layout is drawn at on such a desktop, read as Qt 6 reads it.

    A whole factor above 1 is the scale, whatever the DPI says: at factor 2
    GNOME also publishes 192 DPI, which is 2x, not 4x. With a factor of 1, or
    none, the DPI is: Xft/DPI, else the Xft.dpi resource, divided by 96, so
    120 is 1.25x and 144 is 1.5x. A DPI under 96 draws at 1x, never smaller.
    Values no desktop publishes (a factor or a DPI of zero or below, beyond
    8x, text that is no number) are passed over, as if absent; Xft/DPI's -1
    means "the default" and is passed over too.
*/
double getDesktopScale (const DesktopScaleSettings&);

/** The value of Xft.dpi in a resource database's text; nothing when absent or no number. */
std::optional<double> findXftDpiResource (const juce::String& resources);
