# The framework's module headers are most of what each of our files compiles:
# each library parses them once, for all its files. Only the modules that the
# library links, so that a file that forgets an include can at worst use one
# of those.
target_precompile_headers (tamrin_common
    PRIVATE
        <juce_audio_devices/juce_audio_devices.h>
        <juce_data_structures/juce_data_structures.h>)

target_precompile_headers (tamrin_core
    PRIVATE
        <juce_gui_basics/juce_gui_basics.h>
        <juce_audio_devices/juce_audio_devices.h>
        <juce_data_structures/juce_data_structures.h>)
