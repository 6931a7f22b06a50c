# expat, the XML parser that reads saved states, as the target EXPAT::EXPAT.
#
# - The system's expat where one is found (Linux distributions: Debian's libexpat1-dev), linked as
#   the system links it.
# - Otherwise (Windows, macOS, a cross build, a portable Linux bundle) a static build of a pinned expat release, fetched and
#   checked against its SHA-256. -DFETCHCONTENT_SOURCE_DIR_EXPAT=DIR (CMake's standard override of
#   a fetched dependency) builds the expat source tree at DIR instead (the folder holding expat's
#   CMakeLists.txt); the Windows build uses it with Debian's source package.

set (VORL_EXPAT_PINNED_VERSION 2.7.1)

# Extracted files take the time of extraction, so a changed download rebuilds what uses it.
if (POLICY CMP0135)
    cmake_policy (SET CMP0135 NEW)
endif()

if (NOT FETCHCONTENT_SOURCE_DIR_EXPAT AND NOT VORL_PORTABLE_BUNDLE)
    find_package (EXPAT QUIET)
endif()

if (EXPAT_FOUND)
    message (STATUS "Using the system's expat ${EXPAT_VERSION_STRING} (${EXPAT_LIBRARIES})")
else()
    include (FetchContent)
    FetchContent_Declare (expat
        URL https://github.com/libexpat/libexpat/releases/download/R_2_7_1/expat-${VORL_EXPAT_PINNED_VERSION}.tar.xz
        URL_HASH SHA256=354552544b8f99012e5062f7d570ec77f14b412a3ff5c7d8d0dae62c0d217c30)

    # A static library with nothing else: no shared library, tools, examples, tests or docs.
    set (EXPAT_SHARED_LIBS OFF CACHE BOOL "" FORCE)
    set (EXPAT_BUILD_TOOLS OFF CACHE BOOL "" FORCE)
    set (EXPAT_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
    set (EXPAT_BUILD_TESTS OFF CACHE BOOL "" FORCE)
    set (EXPAT_BUILD_DOCS OFF CACHE BOOL "" FORCE)
    set (EXPAT_BUILD_PKGCONFIG OFF CACHE BOOL "" FORCE)
    set (EXPAT_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
    # It ends up inside the plug-in's shared module.
    set (CMAKE_POSITION_INDEPENDENT_CODE ON)
    if (CMAKE_SYSTEM_NAME STREQUAL "Linux")
        # Its hash salt from getrandom (glibc 2.25), not arc4random (glibc 2.36), so the module
        # loads with older C libraries.
        set (HAVE_ARC4RANDOM_BUF 0 CACHE INTERNAL "")
        set (HAVE_ARC4RANDOM 0 CACHE INTERNAL "")
    endif()

    FetchContent_GetProperties (expat)
    if (NOT expat_POPULATED)
        FetchContent_Populate (expat)
        add_subdirectory (${expat_SOURCE_DIR} ${expat_BINARY_DIR} EXCLUDE_FROM_ALL)
    endif()
    unset (CMAKE_POSITION_INDEPENDENT_CODE)

    file (STRINGS "${expat_SOURCE_DIR}/lib/expat.h" vorl_expat_version_lines REGEX "^#define XML_(MAJOR|MINOR|MICRO)_VERSION")
    string (REGEX REPLACE ".*MAJOR_VERSION ([0-9]+).*MINOR_VERSION ([0-9]+).*MICRO_VERSION ([0-9]+).*" "\\1.\\2.\\3"
            vorl_expat_version "${vorl_expat_version_lines}")
    message (STATUS "Using expat ${vorl_expat_version}, built statically from ${expat_SOURCE_DIR}")

    # Its symbols stay inside whatever links it.
    set_target_properties (expat PROPERTIES C_VISIBILITY_PRESET hidden)
    add_library (EXPAT::EXPAT ALIAS expat)
    set (VORL_EXPAT_SOURCE_DIR "${expat_SOURCE_DIR}")
endif()
