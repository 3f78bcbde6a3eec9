/*
 * Tries each source of a scale in turn and returns the first usable one, or 1.0. Both DPI sources
 * pass through one conversion, so an out-of-range value in the first falls through to the second.
 * The resource text is parsed only when nothing before it decided.
 */
#include "DesktopScale.h"

namespace
{
constexpr double baseDpi = 96.0;
constexpr double largestScale = 8.0;

bool isDecimalNumber (const juce::String& text)
{
    // Without a dot both searches give -1, so "96" passes; "1.2.3", "." and "-96" do not.
    return text.containsOnly ("0123456789.") && text.containsAnyOf ("0123456789") && text.indexOfChar ('.') == text.lastIndexOfChar ('.');
}

std::optional<double> scaleOfDpi (std::optional<double> dpi)
{
    // Up to 768 DPI is accepted.
    if (! dpi.has_value() || ! (*dpi > 0.0) || *dpi > baseDpi * largestScale)
        return {};

    return juce::jmax (1.0, *dpi / baseDpi);
}
} // namespace

std::optional<double> findXftDpiResource (const juce::String& resources)
{
    std::optional<double> found;

    // One resource a line, "name:\tvalue"; a later line wins, as in the database.
    for (auto& line : juce::StringArray::fromLines (resources))
    {
        auto name = line.upToFirstOccurrenceOf (":", false, false).trim();

        // A line with no colon comes back whole as the name, hence the second test.
        if (name != "Xft.dpi" || ! line.containsChar (':'))
            continue;

        auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

        // A malformed later line also discards an earlier good value.
        if (isDecimalNumber (value))
            found = value.getDoubleValue();
        else
            found.reset();
    }

    return found;
}

double getDesktopScale (const DesktopScaleSettings& settings)
{
    // value_or: an optimiser may read an empty optional's payload before its flag, which Valgrind reports.
    if (auto factor = settings.windowScalingFactor.value_or (0); factor > 1 && factor <= (int) largestScale)
        return (double) factor;

    std::optional<double> xftDpi;

    if (auto dpi = settings.xftDpi.value_or (0); dpi > 0)
        xftDpi = dpi / 1024.0;

    if (auto scale = scaleOfDpi (xftDpi))
        return *scale;

    if (auto scale = scaleOfDpi (findXftDpiResource (settings.resources)))
        return *scale;

    return 1.0;
}
