# The framework's native accessibility entry points are empty on Linux: its GUI
# module is compiled instead with entry points of ours (FrameworkHooks.cpp),
# which pass what its components report to the screen-reader bridge.
# linux_accessibility_hook_framework (TARGET): TARGET compiles juce_gui_basics.
function (linux_accessibility_hook_framework target)
    get_target_property (sources ${target} SOURCES)
    list (FILTER sources EXCLUDE REGEX "/juce_gui_basics/juce_gui_basics\\.cpp$")
    set_property (TARGET ${target} PROPERTY SOURCES ${sources} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/FrameworkHooks.cpp")
endfunction()
