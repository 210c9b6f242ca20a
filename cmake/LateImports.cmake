# Windows libraries that a program loads on the first call into them instead of at its start (delay-load
# import libraries made by dlltool from the functions named). Each entry is NAME:BYTES, the bytes of the
# function's arguments, which 32-bit stdcall names carry.
#
#   quelvano_late_imports(TARGET DLL NAME:BYTES...)
#
# TARGET is an interface library to link; the library's file is made before anything in BUILT_BEFORE.
function(quelvano_late_imports target dll)
    find_program(QUELVANO_DLLTOOL ${QUELVANO_MINGW_TRIPLE}-dlltool REQUIRED)
    set(exports "LIBRARY ${dll}\nEXPORTS\n")
    foreach(entry IN LISTS ARGN)
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 name)
        list(GET parts 1 bytes)
        if(CMAKE_SIZEOF_VOID_P EQUAL 4)
            string(APPEND exports "${name}@${bytes}\n")
        else()
            string(APPEND exports "${name}\n")
        endif()
    endforeach()
    set(definition ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    file(CONFIGURE OUTPUT ${definition} CONTENT "${exports}")
    set(library ${CMAKE_CURRENT_BINARY_DIR}/lib${target}.a)
    # The 32-bit names keep their @BYTES for the linker; the library's own names have none.
    set(undecorated $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>:--kill-at>)
    add_custom_command(OUTPUT ${library}
        COMMAND ${QUELVANO_DLLTOOL} --input-def ${definition} --dllname ${dll} ${undecorated}
                --output-delaylib ${library}
        DEPENDS ${definition}
        COMMENT "Delay-load import library for ${dll}")
    add_custom_target(${target}_file DEPENDS ${library})
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${library})
    add_dependencies(${target} ${target}_file)
endfunction()
