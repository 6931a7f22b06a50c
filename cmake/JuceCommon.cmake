# The framework's modules whose code is the same for the plug-in and for the programs that host
# it (the vorl tool, the host-level tests, the demo source), compiled once per build tree into one
# static library, vorl_juce_common. The plug-in's library and vorl_juce_host compile only the
# modules that depend on their own settings: the audio processors (a plug-in's, or a host's with
# VST 3 hosting), the plug-in's format wrapper, the host's audio formats.
#
# A module of the framework is an INTERFACE library whose sources compile into every target that
# links it. Here the shared modules' sources move to vorl_juce_common: linking the module targets
# then gives a target their include paths, settings and system libraries, and no code.
#
# On Windows the GUI modules stay with each target: there juce_gui_basics compiles differently
# for a plug-in (its windows' DPI handling asks whether the plug-in client is present), and
# juce_gui_extra builds on it. The shared message loop then does without the hook that offers
# events to ActiveX controls, which live in juce_gui_extra: we have none.
#
# Include after the framework is found (cmake/Juce.cmake) and before any target links a module.

set (vorl_juce_common_modules juce_core juce_events juce_data_structures juce_graphics juce_audio_basics)
if (NOT WIN32)
    list (APPEND vorl_juce_common_modules juce_gui_basics juce_gui_extra)
endif()

add_library (vorl_juce_common STATIC)
foreach (module IN LISTS vorl_juce_common_modules)
    if (NOT TARGET ${module})
        message (FATAL_ERROR "The framework has no module target ${module}")
    endif()
    get_target_property (vorl_module_sources ${module} INTERFACE_SOURCES)
    if (vorl_module_sources)
        target_sources (vorl_juce_common PRIVATE ${vorl_module_sources})
    endif()
    set_property (TARGET ${module} PROPERTY INTERFACE_SOURCES "")
    target_link_libraries (vorl_juce_common PUBLIC juce::${module})
endforeach()

# The settings every program of ours compiles the framework with, the same for both sides.
target_compile_definitions (vorl_juce_common PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    ${VORL_JUCE_VERSION_DEFINITIONS})
target_link_libraries (vorl_juce_common
    PUBLIC
        ${VORL_JUCE_SYSTEM_LIBRARIES}
    PRIVATE
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
set_target_properties (vorl_juce_common PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options (vorl_juce_common PRIVATE -Wno-dangling-pointer)
endif()
vorl_fix_compilation_time (${CMAKE_CURRENT_SOURCE_DIR})
