# The settings-file fuzzers, in a tree of their own (preset fuzz): optimised,
# with both sanitizers and libFuzzer's coverage, against only what reading and
# saving the settings takes: the framework's core, events and data
# structures, no audio and no GUI, and the settings code compiled for them.
if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message (FATAL_ERROR "The settings-file fuzzers need clang: configure with the fuzz preset")
endif()

tamrin_add_framework_library (juce_settings_framework
    MODULES juce_core juce_events juce_data_structures)
# The fuzzers run the message loop by hand between inputs.
target_compile_definitions (juce_settings_framework PUBLIC JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_MODAL_LOOPS_PERMITTED=1)

add_library (tamrin_settings_fuzzing STATIC
    src/amplifier/AmplifierParameters.cpp
    src/settings/FileReplacement.cpp
    src/settings/RoutingSettings.cpp
    src/settings/SettingsFileGuard.cpp
    src/settings/SettingsSave.cpp
    src/settings/StoredRouting.cpp
    src/settings/StoreOptions.cpp)
target_include_directories (tamrin_settings_fuzzing PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/src")
target_link_libraries (tamrin_settings_fuzzing PUBLIC juce_settings_framework juce::juce_recommended_warning_flags)

add_executable (settings_read_fuzzer src/settings/tests/fuzz/SettingsReadFuzzer.cpp)
add_executable (settings_file_fuzzer src/settings/tests/fuzz/SettingsFileFuzzer.cpp)

foreach (fuzzer IN ITEMS settings_read_fuzzer settings_file_fuzzer)
    target_link_libraries (${fuzzer} PRIVATE tamrin_settings_fuzzing)
    target_compile_options (${fuzzer} PRIVATE -fsanitize=fuzzer)
    target_link_options (${fuzzer} PRIVATE -fsanitize=fuzzer)
endforeach()
