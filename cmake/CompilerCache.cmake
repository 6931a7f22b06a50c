# Compiles through ccache where it is installed (Debian's ccache), so a build tree made anew, or a
# checkout in another folder, reuses what any earlier build on this machine compiled.
#
# Paths under the source tree are hashed relative to the build folder (CCACHE_BASEDIR) and the
# build folder itself is left out of the hash (CCACHE_NOHASHDIR), so two checkouts at different
# places share their results. The locale, which changes only the language of the compiler's
# messages, is left out too (sloppiness "locale"): scripts/package.sh builds under C.UTF-8, and the
# trees it reuses or makes anew (the next version's) must find what the tests compiled under the
# caller's locale. A project inside the repository (a test's own build) sets
# VORL_CCACHE_BASEDIR to the repository's root first, so that what it compiles from elsewhere in the
# checkout is hashed the same way. -DVORL_CCACHE=OFF compiles without it.

find_program (VORL_CCACHE_PROGRAM ccache)
option (VORL_CCACHE "Compile through ccache where it is found" ON)

if (NOT VORL_CCACHE_BASEDIR)
    set (VORL_CCACHE_BASEDIR "${PROJECT_SOURCE_DIR}")
endif()

if (VORL_CCACHE AND VORL_CCACHE_PROGRAM)
    # One program, so that builds the framework starts of its own (juceaide) take it too.
    set (vorl_launcher "${CMAKE_BINARY_DIR}/ccache-launcher")
    file (WRITE "${vorl_launcher}.in"
          "#!/bin/sh\nCCACHE_BASEDIR='${VORL_CCACHE_BASEDIR}' CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=locale exec '${VORL_CCACHE_PROGRAM}' \"$@\"\n")
    file (COPY_FILE "${vorl_launcher}.in" "${vorl_launcher}" ONLY_IF_DIFFERENT)
    file (CHMOD "${vorl_launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                               WORLD_READ WORLD_EXECUTE)
    foreach (lang C CXX)
        if (NOT CMAKE_${lang}_COMPILER_LAUNCHER)
            set (CMAKE_${lang}_COMPILER_LAUNCHER "${vorl_launcher}")
        endif()
    endforeach()
    message (STATUS "Compiling through ${VORL_CCACHE_PROGRAM}")
endif()
