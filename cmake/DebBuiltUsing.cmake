# Run by CPack after it has made the packages: adds the Built-Using field, for
# which the DEB generator has no variable, to each .deb it made.
# Needs CPACK_DEBIAN_BUILT_USING, e.g. "juce (= 7.0.5+ds-1)".

foreach (deb IN LISTS CPACK_PACKAGE_FILES)
    if (NOT deb MATCHES "\\.deb$")
        continue()
    endif()

    set (tree "${deb}.tree")
    file (REMOVE_RECURSE "${tree}")
    execute_process (COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)

    file (READ "${tree}/DEBIAN/control" control)
    if (control MATCHES "\nBuilt-Using:")
        message (FATAL_ERROR "${deb} already has a Built-Using field")
    endif()
    string (REPLACE "\nDescription:" "\nBuilt-Using: ${CPACK_DEBIAN_BUILT_USING}\nDescription:" control "${control}")
    file (WRITE "${tree}/DEBIAN/control" "${control}")

    execute_process (COMMAND dpkg-deb --root-owner-group --build "${tree}" "${deb}"
                     OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file (REMOVE_RECURSE "${tree}")
    message (STATUS "Built-Using: ${CPACK_DEBIAN_BUILT_USING} added to ${deb}")
endforeach()
