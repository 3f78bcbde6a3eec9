// Port names beyond ASCII, as ALSA holds them (UTF-8) and as the framework
// hands them over (a character for each byte): read again as UTF-8.

#include "midi/Utf8PortNames.h"

#include <gtest/gtest.h>

namespace
{
/** The bytes as the framework's ALSA code turns them into a string. */
juce::String asTheFrameworkReads (const char* bytes)
{
    return juce::String (juce::CharPointer_ASCII (bytes));
}
} // namespace

TEST (Utf8PortNames, AreReadAsTheUtf8AlsaHolds)
{
    const struct
    {
        const char* bytes; // as ALSA holds the name
        const char* name;  // UTF-8: what the user is shown
    } names[] = {
        { "TAMRIN Sim", "TAMRIN Sim" },
        { "", "" },
        { "T\xc3\xa4mrin Sim", "T\xc3\xa4mrin Sim" },
        { "\xe6\xb8\xa9\xe6\x9e\x97 \xe2\x82\xac 2", "\xe6\xb8\xa9\xe6\x9e\x97 \xe2\x82\xac 2" },
        { "Amp \xf0\x9f\x8e\xb8", "Amp \xf0\x9f\x8e\xb8" },
        // Named "TÃ¤mrin" on purpose: its UTF-8 is read once, not twice.
        { "T\xc3\x83\xc2\xa4mrin", "T\xc3\x83\xc2\xa4mrin" },
        // Not UTF-8 (a driver's Latin-1): a character for each byte, as before.
        { "Ren\xe9", "Ren\xc3\xa9" },
        { "cut \xe2\x82", "cut \xc3\xa2\xc2\x82" },
    };

    for (auto& c : names)
    {
        SCOPED_TRACE (c.bytes);
        EXPECT_EQ (decodeAlsaPortName (asTheFrameworkReads (c.bytes)), juce::String::fromUTF8 (c.name));
    }

    // A name with characters beyond a byte did not come through that reading: left as it is.
    auto unicode = juce::String::fromUTF8 ("T\xc3\xa4mrin \xe2\x82\xac");
    EXPECT_EQ (decodeAlsaPortName (unicode), unicode);
}
