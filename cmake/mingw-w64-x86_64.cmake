# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which std::thread and std::mutex need). Libraries are looked for in
# MinGW's own root and in TAMRIN_MINGW_PREFIX, where scripts/build-windows.sh
# builds libpng and libjpeg; packages' CMake files (the framework's) on the host.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (triple x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${triple}-gcc-posix)
set (CMAKE_CXX_COMPILER ${triple}-g++-posix)
set (CMAKE_RC_COMPILER ${triple}-windres)

if (NOT TAMRIN_MINGW_PREFIX)
    if (DEFINED ENV{TAMRIN_MINGW_PREFIX})
        set (TAMRIN_MINGW_PREFIX "$ENV{TAMRIN_MINGW_PREFIX}")
    elseif (DEFINED ENV{XDG_CACHE_HOME})
        set (TAMRIN_MINGW_PREFIX "$ENV{XDG_CACHE_HOME}/tamrin-mirovel/mingw-prefix")
    else()
        set (TAMRIN_MINGW_PREFIX "$ENV{HOME}/.cache/tamrin-mirovel/mingw-prefix")
    endif()
endif()
set (TAMRIN_MINGW_PREFIX "${TAMRIN_MINGW_PREFIX}" CACHE PATH "Where the MinGW builds of libpng and libjpeg are installed")

set (CMAKE_FIND_ROOT_PATH /usr/${triple} ${TAMRIN_MINGW_PREFIX})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The framework's GUI module has more sections than COFF's default allows.
set (CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj")
set (CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")

# The framework's CMake package is the host's (Debian's, under its own
# multiarch folder, which a cross build does not search).
if (NOT JUCE_DIR)
    file (GLOB juce_dirs /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
    list (SORT juce_dirs)
    list (POP_BACK juce_dirs juce_dir)
    if (juce_dir)
        set (JUCE_DIR "${juce_dir}" CACHE PATH "The framework's CMake package")
    endif()
endif()
