# Builds of one commit are the same bytes wherever and whenever they are made.
#
# - The build's time is SOURCE_DATE_EPOCH where it is set, else the time of the commit the source
#   tree is at (0 outside a git checkout). The framework compiles __DATE__ and __TIME__ into one
#   translation unit of juce_core; that unit alone gets them from this time, so a new commit
#   recompiles only it.
# - The source and build folders are mapped to fixed names in everything the compiler writes
#   (__FILE__, debug information).
# - A Windows module or program carries no link time in its header.
#
# Sets VORL_SOURCE_DATE_EPOCH.

if (DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set (VORL_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    set (VORL_SOURCE_DATE_EPOCH 0)
    find_package (Git QUIET)
    if (GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
        execute_process (COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                         WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                         OUTPUT_VARIABLE vorl_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                         RESULT_VARIABLE vorl_git_result ERROR_QUIET)
        if (vorl_git_result EQUAL 0 AND vorl_commit_time MATCHES "^[0-9]+$")
            set (VORL_SOURCE_DATE_EPOCH "${vorl_commit_time}")
        endif()
    endif()
endif()

# Sets VAR to the build's time in FORMAT (UTC). string (TIMESTAMP) reads SOURCE_DATE_EPOCH from the
# environment, which is left as it was found (compilers read it too).
function (vorl_build_timestamp var format)
    set (saved "$ENV{SOURCE_DATE_EPOCH}")
    set (ENV{SOURCE_DATE_EPOCH} "${VORL_SOURCE_DATE_EPOCH}")
    string (TIMESTAMP value "${format}" UTC)
    if (NOT saved STREQUAL "")
        set (ENV{SOURCE_DATE_EPOCH} "${saved}")
    else()
        unset (ENV{SOURCE_DATE_EPOCH})
    endif()
    set (${var} "${value}" PARENT_SCOPE)
endfunction()

vorl_build_timestamp (vorl_month "%b")
vorl_build_timestamp (vorl_day "%d")
vorl_build_timestamp (vorl_year "%Y")
vorl_build_timestamp (VORL_BUILD_TIME "%H:%M:%S")
# __DATE__ pads the day with a space, not a zero.
string (REGEX REPLACE "^0" " " vorl_day "${vorl_day}")
set (VORL_BUILD_DATE "${vorl_month} ${vorl_day} ${vorl_year}")

if (CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options ("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()

if (MINGW)
    add_link_options (LINKER:--no-insert-timestamp)
endif()

# Gives the translation unit that holds the framework's compilation time the build's time, in every
# folder whose targets compile it. Call after the framework is found.
function (vorl_fix_compilation_time)
    if (JUCE_VERSION VERSION_LESS 8)
        set (unit "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp")
    else()
        set (unit "${JUCE_MODULES_DIR}/juce_core/juce_core_CompilationTime.cpp")
    endif()
    if (NOT EXISTS "${unit}")
        message (FATAL_ERROR "The framework's compilation time is not where it was expected: ${unit}")
    endif()
    set_source_files_properties ("${unit}" DIRECTORY ${ARGN}
        PROPERTIES COMPILE_DEFINITIONS "__DATE__=\"${VORL_BUILD_DATE}\";__TIME__=\"${VORL_BUILD_TIME}\""
                   COMPILE_OPTIONS "-Wno-builtin-macro-redefined")
endfunction()
