# Finds JUCE.
#
# - With -DFETCHCONTENT_SOURCE_DIR_JUCE=DIR (CMake's standard override of a fetched dependency),
#   the JUCE tree at DIR is used, even where another JUCE is installed.
# - Otherwise an installed JUCE is used (Debian's juce-modules-source and juce-tools ship 7.0.5
#   with its CMake package).
# - Where none is installed, the tested JUCE 8 release is fetched.
#
# Sets JUCE_VERSION to the version of the JUCE actually used (read from its own headers when it is
# a source tree), VORL_JUCE_SYSTEM_LIBRARIES to the system libraries whatever compiles the JUCE
# modules must link on top of them, VORL_JUCE_CODEC_LIBRARIES to those the audio-formats module
# needs besides, and VORL_JUCE_HOST_DEFINITIONS to the audio-formats settings that go with them.

set (VORL_JUCE_PINNED_VERSION 8.0.12)

if (NOT FETCHCONTENT_SOURCE_DIR_JUCE)
    find_package (JUCE CONFIG QUIET)
endif()

set (VORL_JUCE_SYSTEM_LIBRARIES)
set (VORL_JUCE_CODEC_LIBRARIES)
set (VORL_JUCE_HOST_DEFINITIONS)

if (JUCE_FOUND)
    message (STATUS "Using installed JUCE ${JUCE_VERSION} (${JUCE_DIR})")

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
    include (FetchContent)
    FetchContent_Declare (JUCE
        GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
        GIT_TAG ${VORL_JUCE_PINNED_VERSION}
        GIT_SHALLOW TRUE)
    FetchContent_MakeAvailable (JUCE)

    # The version of the tree in use, whichever tree that is.
    set (vorl_juce_version_parts)
    foreach (macro JUCE_MAJOR_VERSION JUCE_MINOR_VERSION JUCE_BUILDNUMBER)
        file (STRINGS "${juce_SOURCE_DIR}/modules/juce_core/system/juce_StandardHeader.h" vorl_juce_line
              REGEX "^#define ${macro}[ \t]+[0-9]+")
        string (REGEX REPLACE "^#define ${macro}[ \t]+([0-9]+).*" "\\1" vorl_juce_part "${vorl_juce_line}")
        list (APPEND vorl_juce_version_parts "${vorl_juce_part}")
    endforeach()
    list (JOIN vorl_juce_version_parts "." JUCE_VERSION)
    message (STATUS "Using JUCE ${JUCE_VERSION} from ${juce_SOURCE_DIR}")
endif()

# Debian's JUCE decodes PNG and JPEG with the system libraries and links them to the targets its
# juce_add_* functions make; whatever else links the framework's graphics code needs them too.
# JUCE's own tree compiles its bundled copies and defines no such target.
if (TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    list (APPEND VORL_JUCE_SYSTEM_LIBRARIES juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
elseif (JUCE_FOUND AND WIN32)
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
