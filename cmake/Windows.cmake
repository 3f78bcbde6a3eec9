# The Windows build: the same targets, where a file is Linux's own with its
# Windows version (the file of the same name ending in Windows.cpp) in its
# place. The Linux desktop layer (the screen-reader bridge, the event loop's
# descriptors, the session bus, ALSA's announcements) is chosen for Linux
# alone where the targets are made. The shell's X11 helpers in src/app stay:
# the shell makes them on every system, and elsewhere than on Linux they do nothing.

foreach (target IN ITEMS tamrin_common tamrin_core tamrin_ctl tamrinctl TamrinMirovel)
    get_target_property (sources ${target} SOURCES)
    set (chosen)

    foreach (source IN LISTS sources)
        string (REGEX REPLACE "\\.cpp$" "Windows.cpp" windowsSource "${source}")

        if (NOT windowsSource STREQUAL source AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${windowsSource}")
            list (APPEND chosen "${windowsSource}")
        else()
            list (APPEND chosen "${source}")
        endif()
    endforeach()

    set_property (TARGET ${target} PROPERTY SOURCES ${chosen})
endforeach()

# The image codecs and zlib: static MinGW builds (scripts/build-windows.sh).
find_package (PNG REQUIRED)
find_package (JPEG REQUIRED)
target_link_libraries (juce_gui PUBLIC PNG::PNG JPEG::JPEG)
target_link_libraries (juce_framework PUBLIC ZLIB::ZLIB)

# No runtime DLLs of MinGW's to ship beside the programs.
foreach (target IN ITEMS tamrinctl TamrinMirovel)
    target_link_options (${target} PRIVATE -static -static-libgcc -static-libstdc++)
    set_target_properties (${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
endforeach()

set_target_properties (TamrinMirovel PROPERTIES OUTPUT_NAME "tamrin-mirovel")
