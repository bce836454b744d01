# Warnings for our own targets; dependencies come in as system headers.
function(vantrel_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wformat=2 -Werror=format-security -Wno-unused-parameter
        -Wsuggest-override -Wnon-virtual-dtor)
    # GCC 12 at -O2 and above reports std::string concatenation as an
    # overlapping copy (a false positive of its -Wrestrict); our code has none.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    if(VANTREL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# One static library per subsystem folder, with the project root as include root.
function(vantrel_library target)
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    vantrel_warnings(${target})
endfunction()

# Every program that links the library keeps all of it: for libraries whose
# classes register themselves from static initialisers no other code
# references. One linker option per library, so that CMake's merging of
# repeated options cannot drop the second library's.
function(vantrel_link_whole target)
    target_link_options(${target} INTERFACE
        "LINKER:--whole-archive,$<TARGET_FILE:${target}>,--no-whole-archive")
endfunction()
