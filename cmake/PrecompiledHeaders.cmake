# The framework's module headers are most of what each of our files compiles:
# the library without any GUI parses them once, for all its files. Only the
# modules it links, so that a file that forgets an include can at worst use one
# of those. The application's library has none: some of its files must switch
# on the framework's X11 declarations before its GUI header is first read.
target_precompile_headers (tamrin_headless
    PRIVATE
        <juce_audio_devices/juce_audio_devices.h>
        <juce_data_structures/juce_data_structures.h>)
