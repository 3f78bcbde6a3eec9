# The settings-file fuzzer. The fuzz preset builds everything with
# -fsanitize=fuzzer-no-link; only this target links libFuzzer's own main.
if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message (FATAL_ERROR "The settings-file fuzzer needs clang: configure with the fuzz preset")
endif()

add_executable (settings_file_fuzzer src/settings/tests/fuzz/SettingsFileFuzzer.cpp)
target_link_libraries (settings_file_fuzzer PRIVATE tamrin_core)
target_compile_options (settings_file_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_options (settings_file_fuzzer PRIVATE -fsanitize=fuzzer)
