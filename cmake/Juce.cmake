# Finds JUCE. An installed JUCE (Debian's juce-modules-source and juce-tools ship 7.0.5 with its
# CMake package) is preferred; without one, a pinned JUCE 8 release is fetched for builders who
# have a network.

find_package (JUCE CONFIG QUIET)

set (VORL_JUCE_SYSTEM_LIBRARIES)

if (JUCE_FOUND)
    message (STATUS "Using installed JUCE ${JUCE_VERSION}")

    # Debian's JUCE decodes FLAC and Ogg Vorbis with the system libraries instead of the copies
    # bundled with JUCE, but its module metadata does not say so; whoever links the audio-formats
    # module must add them.
    find_package (PkgConfig REQUIRED)
    pkg_check_modules (VORL_CODECS IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
    if (VORL_CODECS_FOUND)
        list (APPEND VORL_JUCE_SYSTEM_LIBRARIES PkgConfig::VORL_CODECS)
    endif()
else()
    include (FetchContent)
    message (STATUS "No installed JUCE found: fetching JUCE 8.0.4")
    FetchContent_Declare (JUCE
        GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
        GIT_TAG 8.0.4
        GIT_SHALLOW TRUE)
    FetchContent_MakeAvailable (JUCE)
    set (JUCE_VERSION 8.0.4)
endif()

# JUCE 7's open-source licence lets a GPL product hide the splash screen; JUCE 8 has none and warns
# when the macro is defined at all.
set (VORL_JUCE_VERSION_DEFINITIONS)
if (JUCE_VERSION VERSION_LESS 8)
    list (APPEND VORL_JUCE_VERSION_DEFINITIONS JUCE_DISPLAY_SPLASH_SCREEN=0)
endif()
