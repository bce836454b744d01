# Warnings for our own targets; dependencies come in as system headers.
function(vantrel_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wformat=2 -Werror=format-security -Wno-unused-parameter)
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
