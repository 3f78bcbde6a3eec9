# The Windows build: the same targets, where a file is Linux's own with its
# Windows version (the file of the same name ending in Windows.cpp) in its
# place. The parts of the desktop layer (src/linux) that only Linux has (the
# screen-reader bridge, the event loop's descriptors, the session bus) and
# ALSA's announcements are chosen for Linux alone where the targets are made.
# The layer's X11 helpers stay: they are made on every system, and elsewhere
# than on Linux they do nothing.

foreach (target IN ITEMS tamrin_headless tamrin_gui tamrin_ctl tamrinctl TamrinMirovel
                         instance_lock accessible_caption linux_x11 linux_desktop linux_instance)
    get_target_property (sources ${target} SOURCES)
    get_target_property (folder ${target} SOURCE_DIR)
    set (chosen)

    foreach (source IN LISTS sources)
        string (REGEX REPLACE "\\.cpp$" "Windows.cpp" windowsSource "${source}")

        if (source MATCHES "/JuceLibraryCode/resources\\.rc$")
            continue() # the framework's resources: ours below take their place
        elseif (NOT windowsSource STREQUAL source AND EXISTS "${folder}/${windowsSource}")
            list (APPEND chosen "${windowsSource}")
        else()
            list (APPEND chosen "${source}")
        endif()
    endforeach()

    set_property (TARGET ${target} PROPERTY SOURCES ${chosen})
endforeach()

# What only Windows needs: the windows repainted where no vertical blank comes;
# the ports followed by Windows' notices of devices that come and go.
target_sources (linux_desktop PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src/linux/desktop/RepaintFallbackWindows.cpp")
target_sources (tamrin_headless PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src/midi/DeviceChangesWindows.cpp")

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

#===============================================================================
# Each program's resources: version information and a manifest (common
# controls 6, each monitor's own scale); the window's program its icon too,
# made here from the same pictures as the Linux desktop's, 16 to 256 pixels.
find_package (Python3 REQUIRED COMPONENTS Interpreter)

set (icon_pictures)

foreach (size IN ITEMS 16 22 24 32 48 64 128 256)
    list (APPEND icon_pictures "${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/tamrin-mirovel.png")
endforeach()

set (icon "${CMAKE_CURRENT_BINARY_DIR}/generated/tamrin-mirovel.ico")
add_custom_command (OUTPUT "${icon}"
    COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/make-ico.py" "${icon}" ${icon_pictures}
    DEPENDS ${icon_pictures} "${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/make-ico.py"
    COMMENT "Making the program's icon"
    VERBATIM)

function (tamrin_add_windows_resources target name description withIcon)
    set (TAMRIN_RESOURCE_NAME "${name}")
    set (TAMRIN_RESOURCE_DESCRIPTION "${description}")
    set (TAMRIN_RESOURCE_HAS_ICON "${withIcon}")
    set (TAMRIN_RESOURCE_ICON "${icon}")
    set (TAMRIN_RESOURCE_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/generated/${name}.manifest")

    configure_file ("${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/app.manifest.in" "${TAMRIN_RESOURCE_MANIFEST}" @ONLY)
    configure_file ("${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/app.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/generated/${name}.rc" @ONLY)

    set (rc "${CMAKE_CURRENT_BINARY_DIR}/generated/${name}.rc")
    target_sources (${target} PRIVATE "${rc}")

    if (withIcon)
        set_source_files_properties ("${rc}" PROPERTIES OBJECT_DEPENDS "${icon};${TAMRIN_RESOURCE_MANIFEST}")
    else()
        set_source_files_properties ("${rc}" PROPERTIES OBJECT_DEPENDS "${TAMRIN_RESOURCE_MANIFEST}")
    endif()
endfunction()

tamrin_add_windows_resources (TamrinMirovel tamrin-mirovel "Tamrin Mirovel" 1)
tamrin_add_windows_resources (tamrinctl tamrinctl "Tamrin Mirovel console tool" 0)

#===============================================================================
# The panel's typeface, shipped beside the program (Debian's fonts-liberation2
# gives the files), with its licence.
set (typeface_folder "/usr/share/fonts/truetype/liberation2")
set (typeface_files)

foreach (style IN ITEMS Regular Bold Italic BoldItalic)
    set (file "${CMAKE_BINARY_DIR}/LiberationSans-${style}.ttf")
    add_custom_command (OUTPUT "${file}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${typeface_folder}/LiberationSans-${style}.ttf" "${file}"
        DEPENDS "${typeface_folder}/LiberationSans-${style}.ttf"
        VERBATIM)
    list (APPEND typeface_files "${file}")
endforeach()

set (typeface_licence "${CMAKE_BINARY_DIR}/LiberationSans-LICENSE.txt")
add_custom_command (OUTPUT "${typeface_licence}"
    COMMAND "${CMAKE_COMMAND}" -E copy /usr/share/doc/fonts-liberation2/copyright "${typeface_licence}"
    DEPENDS /usr/share/doc/fonts-liberation2/copyright
    VERBATIM)

add_custom_target (windows_typeface ALL DEPENDS ${typeface_files} "${typeface_licence}")
add_dependencies (TamrinMirovel windows_typeface)

# Release programs without their symbol tables (the installer carries them).
foreach (target IN ITEMS tamrinctl TamrinMirovel)
    target_link_options (${target} PRIVATE $<$<CONFIG:Release>:-s>)
endforeach()

#===============================================================================
# The installer, where makensis is (scripts/build-windows.sh installs it).
find_program (TAMRIN_MAKENSIS makensis)

if (TAMRIN_MAKENSIS)
    set (installer "${CMAKE_BINARY_DIR}/tamrin-mirovel-${PROJECT_VERSION}-win64-setup.exe")
    set (script "${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/installer.nsi")

    add_custom_command (OUTPUT "${installer}"
        COMMAND "${TAMRIN_MAKENSIS}" -V2 -NOCD
                "-DVERSION=${PROJECT_VERSION}" "-DBUILD=${CMAKE_BINARY_DIR}" "-DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}"
                "-DOUTFILE=${installer}" "${script}"
        DEPENDS "${script}" TamrinMirovel tamrinctl windows_typeface "${icon}" "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE"
                "$<TARGET_FILE:TamrinMirovel>" "$<TARGET_FILE:tamrinctl>"
        COMMENT "Making the installer"
        VERBATIM)

    add_custom_target (windows_installer ALL DEPENDS "${installer}")
endif()

#===============================================================================
# The in-process tests that need nothing of Linux, built for Windows and run
# under Wine by scripts/check-windows.sh (which builds them: not part of all).
find_package (GTest CONFIG QUIET)

if (GTest_FOUND)
    set (tamrin_windows_tests
        src/amplifier/tests/AmplifierLinkTest.cpp
        src/amplifier/tests/AmplifierParametersTest.cpp
        src/amplifier/tests/NrpnWriterTest.cpp
        src/linux/desktop/tests/DesktopScaleTest.cpp
        src/linux/desktop/tests/ScaledPlacementTest.cpp
        src/linux/instance/tests/StartupNotificationTest.cpp
        src/linux/instance/tests/windows/SecondLaunchWindowsTest.cpp
        src/ctl/tests/CommandLineTest.cpp
        src/midi/tests/Utf8PortNamesTest.cpp
        src/midi/tests/windows/FollowingTheAmplifierOnWindowsTest.cpp
        src/panel/tests/DeviceListTest.cpp
        src/panel/tests/FollowingTheAmplifierTest.cpp
        src/panel/tests/InformationTextFitTest.cpp
        src/panel/tests/PanelPaintingTest.cpp
        src/panel/tests/PanelStartTest.cpp
        src/panel/tests/PanelTextsTest.cpp
        src/panel/tests/PanelTypefaceTest.cpp
        src/panel/tests/PngPictureTest.cpp
        src/panel/tests/RandomEventsTest.cpp
        src/panel/tests/RoutingModeTest.cpp
        src/session/tests/windows/QuitSignalsWindowsTest.cpp
        src/linux/instance/tests/windows/UserInstanceLockWindowsTest.cpp
        src/settings/tests/windows/SaveOnWindowsTest.cpp)

    add_executable (tamrin_tests_windows EXCLUDE_FROM_ALL src/testing/TestMain.cpp ${tamrin_windows_tests})
    # Windows versions of the tests' own helpers come first.
    target_include_directories (tamrin_tests_windows BEFORE PRIVATE src/testing/windows)
    target_link_libraries (tamrin_tests_windows PRIVATE tamrin_gui tamrin_ctl GTest::gtest)
    target_compile_definitions (tamrin_tests_windows PRIVATE TAMRINCTL_BINARY="$<TARGET_FILE_NAME:tamrinctl>")
    target_compile_options (tamrin_tests_windows PRIVATE -Wno-subobject-linkage)
    target_link_options (tamrin_tests_windows PRIVATE -static -static-libgcc -static-libstdc++)
    set_target_properties (tamrin_tests_windows PROPERTIES
        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
        OUTPUT_NAME tamrin-tests)
    add_dependencies (tamrin_tests_windows tamrinctl windows_typeface)
endif()
