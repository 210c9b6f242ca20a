# Windows libraries that a 64-bit program loads on the first call into them instead of at its start
# (delay-load import libraries made by dlltool from the functions named).
#
#   quelvano_late_imports(TARGET DLL NAME...)
#
# TARGET is an interface library to link; the library's file is made before anything that links it.
function(quelvano_late_imports target dll)
    find_program(QUELVANO_DLLTOOL ${QUELVANO_MINGW_TRIPLE}-dlltool REQUIRED)
    list(JOIN ARGN "\n" names)
    set(definition ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    file(CONFIGURE OUTPUT ${definition} CONTENT "LIBRARY ${dll}\nEXPORTS\n${names}\n")
    set(library ${CMAKE_CURRENT_BINARY_DIR}/lib${target}.a)
    add_custom_command(OUTPUT ${library}
        COMMAND ${QUELVANO_DLLTOOL} --input-def ${definition} --dllname ${dll} --output-delaylib ${library}
        DEPENDS ${definition}
        COMMENT "Delay-load import library for ${dll}")
    add_custom_target(${target}_file DEPENDS ${library})
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${library})
    add_dependencies(${target} ${target}_file)
endfunction()
