# A header whose body differs between the systems has it in two files beside it, XPosix.cpp and XWin32.cpp;
# the target gets the one for the system it is built for, so the shared sources hold no #ifdef _WIN32.
function(quelvano_system_variants target)
    foreach(header IN LISTS ARGN)
        if(WIN32)
            set(variant ${CMAKE_CURRENT_SOURCE_DIR}/${header}Win32.cpp)
            # windows.h stays out of the way of std::min and std::max, and leaves out what these files never use.
            set_source_files_properties(${variant} PROPERTIES COMPILE_DEFINITIONS "NOMINMAX;WIN32_LEAN_AND_MEAN")
        else()
            set(variant ${CMAKE_CURRENT_SOURCE_DIR}/${header}Posix.cpp)
        endif()
        target_sources(${target} PRIVATE ${variant})
    endforeach()
endfunction()
