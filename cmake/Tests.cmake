# In-process tests: the panel through real widgets and the real message loop,
# bytes through the MIDI seam, settings through real files in a temporary HOME.
find_package (GTest REQUIRED)
include (GoogleTest)

file (GLOB TAMRIN_TEST_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/src/*/tests/*Test.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/*/tests/*Tests.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/linux/*/tests/*Test.cpp")

add_executable (tamrin_tests src/testing/TestMain.cpp ${TAMRIN_TEST_SOURCES})

if (CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # The desktop's launcher, registry and a screen reader, played for the bridge's tests.
    target_sources (tamrin_tests PRIVATE src/linux/accessibility/tests/DesktopAccessibility.cpp)
endif()
target_link_libraries (tamrin_tests PRIVATE tamrin_gui tamrin_ctl GTest::gtest)

# Some tests run the console tool as the process it is, beside a window in the test's own.
add_dependencies (tamrin_tests tamrinctl)
target_compile_definitions (tamrin_tests PRIVATE TAMRINCTL_BINARY="$<TARGET_FILE:tamrinctl>")

# Every test file includes the framework's GUI headers and the test framework's,
# which take most of its compile time: they are parsed once, for all of them.
# Only what every test may use anyway: the modules the tests link, and the
# standard library.
target_precompile_headers (tamrin_tests
    PRIVATE
        <juce_gui_basics/juce_gui_basics.h>
        <juce_audio_devices/juce_audio_devices.h>
        <juce_data_structures/juce_data_structures.h>
        <gtest/gtest.h>
        <algorithm>
        <functional>
        <map>
        <memory>
        <optional>
        <string>
        <vector>)

# A handful of test files compiled as one: what they instantiate of the
# framework's and the test framework's templates is compiled once for them.
set_target_properties (tamrin_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
# Each file keeps its fixtures in its own anonymous namespace, which gcc warns
# about once the file is included by another.
target_compile_options (tamrin_tests PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

# A case that sets off one of the framework's assertions, its leak detector's
# at exit included, fails, though its own checks pass.
gtest_discover_tests (tamrin_tests DISCOVERY_MODE PRE_TEST PROPERTIES FAIL_REGULAR_EXPRESSION "JUCE Assertion failure")

# The application as a process: under Xvfb, with a temporary HOME.
file (GLOB TAMRIN_PROCESS_TESTS CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/src/*/tests/test_*.py"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/linux/*/tests/test_*.py")

set (TAMRIN_PROCESS_PROGRAMS "TAMRIN_APP=$<TARGET_FILE:TamrinMirovel>;TAMRINCTL=$<TARGET_FILE:tamrinctl>")

if (CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Another program on the desktop layer, for the layer's own process test.
    add_subdirectory (src/linux/tests/gallery)
    target_link_libraries (tamrin_tests PRIVATE gallery_widgets)
    string (APPEND TAMRIN_PROCESS_PROGRAMS ";GALLERY_APP=$<TARGET_FILE:WidgetGallery>")
endif()

foreach (script IN LISTS TAMRIN_PROCESS_TESTS)
    get_filename_component (name "${script}" NAME_WE)
    add_test (NAME "process.${name}" COMMAND /usr/bin/python3 "${script}" -v)
    set_tests_properties ("process.${name}" PROPERTIES
        ENVIRONMENT "${TAMRIN_PROCESS_PROGRAMS};PYTHONDONTWRITEBYTECODE=1;PYTHONPATH=${CMAKE_CURRENT_SOURCE_DIR}/src/testing"
        TIMEOUT 600)
endforeach()

# A bare window of the same framework, built the same way as the application,
# for the start-up benchmark (scripts/bench-startup.sh), which builds it.
juce_add_gui_app (BareWindow PRODUCT_NAME "Bare Window" VERSION "${PROJECT_VERSION}" COMPANY_NAME "Vantrel")
target_sources (BareWindow PRIVATE src/testing/BareWindow.cpp)
target_compile_definitions (BareWindow PRIVATE JUCE_STANDALONE_APPLICATION=1)
target_link_libraries (BareWindow PRIVATE juce_gui juce::juce_recommended_warning_flags)
set_target_properties (BareWindow PROPERTIES OUTPUT_NAME "bare-window" EXCLUDE_FROM_ALL TRUE)
