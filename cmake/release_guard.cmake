# A cheap guard of the optimised builds a packager makes (every build type is verified by
# hand, with both compilers; building them all here would cost too much): the source that
# once tripped GCC 12's false -Wrestrict at -O3 compiles without a warning at -O3 with
# each compiler installed.
set(linv_guarded_sources ${PROJECT_SOURCE_DIR}/host/window/winhelp.cpp)
foreach(compiler g++ clang++)
    find_program(linv_guard_${compiler} ${compiler})
    if(linv_guard_${compiler})
        add_test(NAME release_warnings_${compiler}
            COMMAND ${linv_guard_${compiler}} -std=c++20 -O3 -Wall -Wextra -Werror
                    -I${PROJECT_SOURCE_DIR}/host/include -I${PROJECT_SOURCE_DIR}/host
                    -c ${linv_guarded_sources} -o /dev/null)
    endif()
endforeach()
