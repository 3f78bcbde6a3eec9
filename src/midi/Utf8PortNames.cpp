#include "Utf8PortNames.h"

juce::String decodeAlsaPortName (const juce::String& asTheFrameworkReadsIt)
{
    juce::MemoryOutputStream bytes;

    for (auto c : asTheFrameworkReadsIt)
    {
        // Beyond one byte it did not come from the framework's reading: as it is.
        if (c > 0xff)
            return asTheFrameworkReadsIt;

        bytes.writeByte ((char) c);
    }

    auto* data = static_cast<const char*> (bytes.getData());

    if (! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getDataSize()))
        return asTheFrameworkReadsIt;

    return juce::String::fromUTF8 (data, (int) bytes.getDataSize());
}
