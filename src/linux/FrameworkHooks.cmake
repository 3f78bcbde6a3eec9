# The framework's GUI module as the layer needs it on Linux, compiled with the
# layer's entry points (FrameworkHooks.cpp) in place of its own source: the
# native accessibility notifications, empty there, passed to the screen-reader
# bridge; its own reading of the desktop's scale and the programs it would
# start for the desktop's settings kept out (desktop/FrameworkProcesses.h).
# linux_hook_framework_gui (TARGET): TARGET compiles juce_gui_basics.
function (linux_hook_framework_gui target)
    get_target_property (sources ${target} SOURCES)
    list (FILTER sources EXCLUDE REGEX "/juce_gui_basics/juce_gui_basics\\.cpp$")
    set_property (TARGET ${target} PROPERTY SOURCES ${sources} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/FrameworkHooks.cpp")
    target_link_options (${target} INTERFACE "LINKER:--wrap=_ZN4juce12ChildProcess5startERKNS_6StringEi")
endfunction()
