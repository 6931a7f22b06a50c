cmake_minimum_required (VERSION 3.24)
# Runs the configure's check of a JUCE tree's patch list on trees made here (cmake -P):
#   -DCASE=complete   a tree listing exactly our patches passes
#   -DCASE=missing    a tree lacking one stops, naming that patch
#   -DCASE=unpatched  a tree with no list at all stops, naming the first patch
#   -DCASE=foreign    a version we do not patch passes, whatever it lists
# WORK names a scratch folder. The tests (tests/CMakeLists.txt) match what it prints.
include ("${CMAKE_CURRENT_LIST_DIR}/../../cmake/JucePatches.cmake")

set (tree "${WORK}/JUCE-${CASE}")
file (REMOVE_RECURSE "${tree}")
file (MAKE_DIRECTORY "${tree}")
set (version ${VORL_JUCE_PINNED_VERSION})
vorl_juce_patch_list (lines ${version})
if (CASE STREQUAL "missing")
    list (REMOVE_AT lines 1)
elseif (CASE STREQUAL "foreign")
    set (version 1.2.3)
    set (lines "0000  1.2.3/anything.patch")
endif()
if (NOT CASE STREQUAL "unpatched")
    list (JOIN lines "\n" text)
    file (WRITE "${tree}/.vorl-patches" "${text}\n")
endif()
vorl_check_juce_patches ("${tree}" ${version})
message ("juce-patches check passed: ${CASE}")
