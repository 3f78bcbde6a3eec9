# The settings-file fuzzers: the round trip through the panel, and the reading
# path alone, many times faster. The fuzz preset builds everything with
# -fsanitize=fuzzer-no-link; only these targets link libFuzzer's own main.
if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message (FATAL_ERROR "The settings-file fuzzer needs clang: configure with the fuzz preset")
endif()

add_executable (settings_file_fuzzer src/settings/tests/fuzz/SettingsFileFuzzer.cpp)
target_link_libraries (settings_file_fuzzer PRIVATE tamrin_core)
target_compile_options (settings_file_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_options (settings_file_fuzzer PRIVATE -fsanitize=fuzzer)

add_executable (settings_read_fuzzer src/settings/tests/fuzz/SettingsReadFuzzer.cpp)
target_link_libraries (settings_read_fuzzer PRIVATE tamrin_core)
target_compile_options (settings_read_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_options (settings_read_fuzzer PRIVATE -fsanitize=fuzzer)
