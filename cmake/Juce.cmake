# Which JUCE the build uses, and our patches on it: the one place that decides both.
#
# - VORL_JUCE=release (the default, what the Linux release ships): JUCE 8.0.12 from its release
#   source archive, checked against its sha256 in packaging/sources.lock. VORL_JUCE_ARCHIVE names
#   a local copy of the archive; empty, the build downloads the release's public archive into the
#   build tree. Unpacked into BUILD/JUCE-8.0.12 and patched (cmake/JucePatches.cmake), again
#   whenever the archive or the patch set changes.
# - VORL_JUCE=debian: Debian's juce-modules-source and juce-tools (7.0.5), for the Windows cross
#   build and its proof on Linux. Its modules and CMake package are copied into BUILD/JUCE-7.0.5
#   and the copy is patched; the installed package stays as it is.
# - -DFETCHCONTENT_SOURCE_DIR_JUCE=DIR (CMake's standard override of a fetched dependency): a JUCE
#   source tree of one's own, used as it is. For a version we patch, its .vorl-patches must list
#   exactly our patches, or the configure stops naming the one missing.
#
# Sets JUCE_VERSION to the version of the JUCE actually used (read from its own headers when it is
# a source tree), VORL_JUCE_SYSTEM_LIBRARIES to the system libraries whatever compiles the JUCE
# modules must link on top of them, VORL_JUCE_CODEC_LIBRARIES to those the audio-formats module
# needs besides, and VORL_JUCE_HOST_DEFINITIONS to the audio-formats settings that go with them.

include (${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

set (VORL_JUCE "release" CACHE STRING "The JUCE to build with: release (JUCE ${VORL_JUCE_PINNED_VERSION}, patched) or debian (the installed 7.0.5, a patched copy)")
set_property (CACHE VORL_JUCE PROPERTY STRINGS release debian)

set (VORL_JUCE_SYSTEM_LIBRARIES)
set (VORL_JUCE_CODEC_LIBRARIES)
set (VORL_JUCE_HOST_DEFINITIONS)

# The version of a JUCE source tree, from its own headers.
function (vorl_juce_tree_version out tree)
    set (parts)
    foreach (macro JUCE_MAJOR_VERSION JUCE_MINOR_VERSION JUCE_BUILDNUMBER)
        file (STRINGS "${tree}/modules/juce_core/system/juce_StandardHeader.h" line REGEX "^#define ${macro}[ \t]+[0-9]+")
        string (REGEX REPLACE "^#define ${macro}[ \t]+([0-9]+).*" "\\1" part "${line}")
        list (APPEND parts "${part}")
    endforeach()
    list (JOIN parts "." version)
    set (${out} "${version}" PARENT_SCOPE)
endfunction()

if (FETCHCONTENT_SOURCE_DIR_JUCE)
    get_filename_component (vorl_juce_tree "${FETCHCONTENT_SOURCE_DIR_JUCE}" ABSOLUTE)
elseif (VORL_JUCE STREQUAL "release")
    vorl_release_juce (vorl_juce_tree)
elseif (VORL_JUCE STREQUAL "debian")
    # Debian's package, wherever the architecture puts it (a cross build looks for the build
    # machine's copy: the modules are source, and juceaide runs here).
    file (GLOB vorl_configs "/usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake" "/usr/lib/cmake/JUCE-*/JUCEConfig.cmake")
    if (NOT vorl_configs)
        message (FATAL_ERROR "VORL_JUCE=debian needs Debian's juce-modules-source and juce-tools (apt-get install juce-modules-source juce-tools)")
    endif()
    list (GET vorl_configs 0 vorl_config)
    get_filename_component (vorl_config_dir "${vorl_config}" DIRECTORY)
    set (vorl_stamp "juce-modules-source")
    find_program (VORL_DPKG_QUERY dpkg-query)
    if (VORL_DPKG_QUERY)
        execute_process (COMMAND "${VORL_DPKG_QUERY}" -W -f=\${Version} juce-modules-source
                         OUTPUT_VARIABLE vorl_package_version ERROR_QUIET)
        string (APPEND vorl_stamp " ${vorl_package_version}")
    endif()
    vorl_copied_juce (vorl_juce_config "${vorl_config_dir}" "${vorl_stamp}")
    set (JUCE_DIR "${vorl_juce_config}" CACHE PATH "The JUCE CMake package in use" FORCE)
else()
    message (FATAL_ERROR "VORL_JUCE must be release or debian, not '${VORL_JUCE}'")
endif()

if (VORL_JUCE STREQUAL "debian" AND NOT FETCHCONTENT_SOURCE_DIR_JUCE)
    find_package (JUCE CONFIG REQUIRED NO_DEFAULT_PATH PATHS "${JUCE_DIR}" NO_CMAKE_FIND_ROOT_PATH)
    get_filename_component (vorl_juce_tree "${JUCE_DIR}" DIRECTORY)
    vorl_check_juce_patches ("${vorl_juce_tree}" ${JUCE_VERSION})
    message (STATUS "Using JUCE ${JUCE_VERSION}, Debian's, patched (${vorl_juce_tree})")

    # Debian's JUCE decodes FLAC and Ogg Vorbis with the system libraries instead of the copies
    # bundled with JUCE, but its module metadata does not say so; whoever links the audio-formats
    # module must add them. A build for Windows from Debian has no such libraries: the hosting
    # side's audio files are WAV and AIFF there.
    if (NOT CMAKE_CROSSCOMPILING)
        find_package (PkgConfig QUIET)
    endif()
    if (PKG_CONFIG_FOUND)
        pkg_check_modules (VORL_CODECS IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
    endif()
    if (VORL_CODECS_FOUND)
        list (APPEND VORL_JUCE_CODEC_LIBRARIES PkgConfig::VORL_CODECS)
    else()
        list (APPEND VORL_JUCE_HOST_DEFINITIONS JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
    endif()
else()
    if (NOT EXISTS "${vorl_juce_tree}/CMakeLists.txt")
        message (FATAL_ERROR "No JUCE source tree at ${vorl_juce_tree}")
    endif()
    vorl_juce_tree_version (JUCE_VERSION "${vorl_juce_tree}")
    vorl_check_juce_patches ("${vorl_juce_tree}" ${JUCE_VERSION})
    # The framework builds its helper program (juceaide) while this is configured, through a
    # `cmake --build` of its own that compiles one file at a time unless told otherwise: on every
    # core instead, as the build itself does.
    if (NOT DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
        cmake_host_system_information (RESULT vorl_cores QUERY NUMBER_OF_LOGICAL_CORES)
        set (ENV{CMAKE_BUILD_PARALLEL_LEVEL} ${vorl_cores})
    endif()
    add_subdirectory ("${vorl_juce_tree}" "${CMAKE_BINARY_DIR}/juce-build" EXCLUDE_FROM_ALL)
    message (STATUS "Using JUCE ${JUCE_VERSION} from ${vorl_juce_tree}")
endif()

# Debian's JUCE decodes PNG and JPEG with the system libraries and links them to the targets its
# juce_add_* functions make; whatever else links the framework's graphics code needs them too.
# JUCE's own tree compiles its bundled copies and defines no such target.
if (TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    list (APPEND VORL_JUCE_SYSTEM_LIBRARIES juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
elseif (VORL_JUCE STREQUAL "debian" AND WIN32)
    # The same modules built for Windows (a MinGW-w64 cross build; scripts/build-windows.sh builds
    # libpng and libjpeg-turbo for it): zlib, libpng and libjpeg as static libraries, which
    # Debian's JUCE links only on Linux.
    find_package (ZLIB REQUIRED)
    find_package (PNG REQUIRED)
    find_package (JPEG REQUIRED)
    add_library (vorl_juce_windows_images INTERFACE)
    # JUCE 7's MinGW code expects libjpeg's `boolean` inside the namespace it includes jpeglib.h
    # into, which libjpeg-turbo leaves to the Windows headers; cmake/windows/include/jpeglib.h
    # supplies it there.
    target_include_directories (vorl_juce_windows_images SYSTEM BEFORE INTERFACE ${CMAKE_CURRENT_LIST_DIR}/windows/include)
    target_link_libraries (vorl_juce_windows_images INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
    list (APPEND VORL_JUCE_SYSTEM_LIBRARIES vorl_juce_windows_images)
endif()

# JUCE 7's open-source licence lets a GPL product hide the splash screen; JUCE 8 has none and warns
# when the macro is defined at all.
set (VORL_JUCE_VERSION_DEFINITIONS)
if (JUCE_VERSION VERSION_LESS 8)
    list (APPEND VORL_JUCE_VERSION_DEFINITIONS JUCE_DISPLAY_SPLASH_SCREEN=0)
endif()
