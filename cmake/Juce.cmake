# Finds JUCE. An installed JUCE (Debian's juce-modules-source and juce-tools ship 7.0.5 with its
# CMake package) is preferred; without one, a pinned JUCE 8 release is fetched for builders who
# have a network.

find_package (JUCE CONFIG QUIET)

if (JUCE_FOUND)
    message (STATUS "Using installed JUCE ${JUCE_VERSION}")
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
