#include "RoutingSettings.h"

#include <limits>

const char* const szStereoMode = AmplifierParameters::modeSettingsKey;

namespace
{
/** A whole number as the framework reads one (blank space, a minus, digits, and
    nothing past the first other character), but limited to int's range where
    the framework's wraps: 99999999999 is the largest int, not 1215752191.
*/
int readWholeNumber (const juce::String& text)
{
    constexpr juce::int64 beyondInt = (juce::int64) std::numeric_limits<int>::max() + 1;

    auto c = text.getCharPointer().findEndOfWhitespace();
    auto negative = *c == '-';

    if (negative)
        ++c;

    juce::int64 magnitude = 0;

    for (; *c >= '0' && *c <= '9'; ++c)
        magnitude = std::min (magnitude * 10 + (*c - '0'), beyondInt);

    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), negative ? -magnitude : magnitude);
}

int readWholeNumber (juce::PropertySet& settings, const char* key, int defaultValue)
{
    // Through getValue, as the framework's getIntValue: the common settings stand behind the user's.
    return readWholeNumber (settings.getValue (key, juce::String (defaultValue)));
}
} // namespace

Routing readRouting (juce::PropertySet& settings)
{
    Routing routing;

    for (auto& level : AmplifierParameters::levels)
        routing.*level.field = readWholeNumber (settings, level.settingsKey, 0);

    routing.stereoMode = readWholeNumber (settings, szStereoMode, 1) != 0;
    return routing;
}

void writeRouting (juce::PropertySet& settings, const Routing& routing)
{
    // In this order, as the file has always listed them.
    for (auto& level : AmplifierParameters::levels)
        settings.setValue (level.settingsKey, juce::var (routing.*level.field));

    settings.setValue (szStereoMode, juce::var (routing.stereoMode));
}
