# The framework's module targets are interface libraries: each carries its own
# sources and links the modules it depends on, so every target that links one
# compiles that module and all its dependencies again. Here each module is
# compiled once, into one of two static libraries: the framework without any
# GUI, which the console tool links, and the GUI modules on top of it, which
# the application links.

# The framework's recommended flags ask a debug build for full debug
# information; what a build keeps of it is chosen here, after them. Line tables
# are all that stack traces from the sanitizers and Valgrind need, and they
# cost far less to compile and link.
add_library (tamrin_debug_info INTERFACE)

if (TAMRIN_DEBUG_INFO)
    target_compile_options (tamrin_debug_info INTERFACE ${TAMRIN_DEBUG_INFO})
endif()

# A static library of framework modules: their own sources, and their usage
# requirements (include folders, definitions, options, features and system
# libraries) as the library's public ones. A module that one of them depends on
# must be among them or in one of the libraries it builds on.
# tamrin_add_framework_library (NAME MODULES module... [DEPENDS library...])
function (tamrin_add_framework_library name)
    cmake_parse_arguments (arg "" "" "MODULES;DEPENDS" ${ARGN})

    add_library (${name} STATIC)
    target_link_libraries (${name} PUBLIC ${arg_DEPENDS} juce::juce_recommended_config_flags tamrin_debug_info)

    set (provided ${arg_MODULES})

    foreach (library IN LISTS arg_DEPENDS)
        get_target_property (below ${library} TAMRIN_JUCE_MODULES)
        list (APPEND provided ${below})
    endforeach()

    foreach (module IN LISTS arg_MODULES)
        get_target_property (sources juce::${module} INTERFACE_SOURCES)
        target_sources (${name} PRIVATE ${sources})

        foreach (requirement IN ITEMS INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES)
            get_target_property (values juce::${module} INTERFACE_${requirement})

            if (values)
                set_property (TARGET ${name} APPEND PROPERTY ${requirement} ${values})
                set_property (TARGET ${name} APPEND PROPERTY INTERFACE_${requirement} ${values})
            endif()
        endforeach()

        get_target_property (links juce::${module} INTERFACE_LINK_LIBRARIES)

        foreach (link IN LISTS links)
            string (REGEX REPLACE "^juce::" "" linked "${link}")
            set (isModule FALSE)

            if (TARGET juce::${linked})
                get_target_property (isModule juce::${linked} INTERFACE_JUCE_MODULE_PATH)
            endif()

            if (NOT isModule)
                target_link_libraries (${name} PUBLIC ${link})
            elseif (NOT linked IN_LIST provided)
                message (FATAL_ERROR "${module} needs ${linked}, which ${name} neither compiles nor builds on")
            endif()
        endforeach()
    endforeach()

    set_target_properties (${name} PROPERTIES
        TAMRIN_JUCE_MODULES "${provided}"
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)

    # The framework's sources are not ours to keep free of warnings.
    target_compile_options (${name} PRIVATE -w)
endfunction()
