# Our own changes to the framework, kept as patches in cmake/juce-patches/VERSION/ and applied in
# name order (0001-…, 0002-…) to a private copy of that release in the build tree; a JUCE installed
# on the system is never changed. Included by cmake/Juce.cmake, and by the projects inside the
# repository that build against the framework on their own (tests/sanitizers/message-thread).
#
#   vorl_juce_patch_list (OUT VERSION)
#       OUT: the lines a tree patched for VERSION lists in its .vorl-patches ("SHA256  VERSION/NAME",
#       in the order applied); empty where the project has no patches for VERSION.
#   vorl_check_juce_patches (TREE VERSION)
#       Stops the configure, in one line naming the first patch missing, unless TREE (the folder
#       holding modules/) lists exactly our patches for VERSION. Nothing to check for a version we
#       do not patch.
#   vorl_unpacked_juce (OUT ARCHIVE SHA256 VERSION)
#       Checks the JUCE release source archive ARCHIVE against SHA256, unpacks it into the build
#       tree and patches it, again only when the archive or the patch set differs from the last
#       time; OUT: the tree's path.
#   vorl_release_juce (OUT)
#       The release's JUCE (VORL_JUCE_PINNED_VERSION), checked against packaging/sources.lock,
#       unpacked and patched as above: from the archive VORL_JUCE_ARCHIVE names, or else downloaded
#       from the release's public archive into the build tree. OUT: the tree's path.
#   vorl_copied_juce (OUT CONFIG_DIR STAMP)
#       Copies an installed JUCE's modules and its CMake package (Debian's juce-modules-source) into
#       the build tree and patches the copy, again when STAMP (the installed package's version) or
#       the patch set changes; OUT: the copy's CMake package folder, for JUCE_DIR.

set (VORL_JUCE_PATCHES_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-patches")
set (VORL_SOURCES_LOCK "${CMAKE_CURRENT_LIST_DIR}/../packaging/sources.lock")
set (VORL_JUCE_PINNED_VERSION 8.0.12)
set (VORL_JUCE_ARCHIVE "" CACHE FILEPATH "JUCE ${VORL_JUCE_PINNED_VERSION}'s release source archive; empty downloads it")

function (vorl_juce_patch_list out version)
    if (CMAKE_SCRIPT_MODE_FILE)
        file (GLOB patches "${VORL_JUCE_PATCHES_DIR}/${version}/*.patch")
    else()
        # A patch added, changed or taken away configures the build again.
        file (GLOB patches CONFIGURE_DEPENDS "${VORL_JUCE_PATCHES_DIR}/${version}/*.patch")
        set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})
    endif()
    list (SORT patches)
    set (lines)
    foreach (patch IN LISTS patches)
        file (SHA256 "${patch}" sha)
        get_filename_component (name "${patch}" NAME)
        list (APPEND lines "${sha}  ${version}/${name}")
    endforeach()
    set (${out} "${lines}" PARENT_SCOPE)
endfunction()

function (vorl_check_juce_patches tree version)
    vorl_juce_patch_list (wanted ${version})
    if (NOT wanted)
        return()
    endif()
    set (listed)
    if (EXISTS "${tree}/.vorl-patches")
        file (STRINGS "${tree}/.vorl-patches" listed)
    endif()
    foreach (line IN LISTS wanted)
        if (NOT line IN_LIST listed)
            string (REGEX REPLACE "^[0-9a-f]+  " "" name "${line}")
            message (FATAL_ERROR "The JUCE ${version} tree at ${tree} lacks our patch cmake/juce-patches/${name} "
                                 "(its .vorl-patches does not list it): let the build unpack and patch JUCE itself")
        endif()
    endforeach()
    foreach (line IN LISTS listed)
        if (NOT line IN_LIST wanted)
            message (FATAL_ERROR "The JUCE ${version} tree at ${tree} carries a patch we no longer apply (${line}): "
                                 "let the build unpack and patch JUCE itself")
        endif()
    endforeach()
endfunction()

# Applies our patches for VERSION to TREE, each checked whole before anything is written and with
# no fuzz, so a patch made for other lines never lands somewhere else; lists them in .vorl-patches.
function (vorl_apply_juce_patches tree version)
    find_program (VORL_PATCH_PROGRAM patch)
    if (NOT VORL_PATCH_PROGRAM)
        message (FATAL_ERROR "The build patches JUCE with the 'patch' program, which is not installed (apt-get install patch)")
    endif()
    vorl_juce_patch_list (lines ${version})
    foreach (line IN LISTS lines)
        string (REGEX REPLACE "^[0-9a-f]+  " "" name "${line}")
        set (file "${VORL_JUCE_PATCHES_DIR}/${name}")
        foreach (pass IN ITEMS --dry-run "")
            execute_process (COMMAND "${VORL_PATCH_PROGRAM}" -d "${tree}" -p1 ${pass} --batch --forward --fuzz=0 --silent -r -
                             INPUT_FILE "${file}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
            if (failed)
                message (FATAL_ERROR "cmake/juce-patches/${name} does not apply to ${tree}")
            endif()
        endforeach()
    endforeach()
    list (JOIN lines "\n" text)
    if (lines)
        string (APPEND text "\n")
    endif()
    file (WRITE "${tree}/.vorl-patches" "${text}")
endfunction()

function (vorl_juce_patches_digest out version)
    vorl_juce_patch_list (lines ${version})
    string (SHA256 digest "${lines}")
    set (${out} "${digest}" PARENT_SCOPE)
endfunction()

# Makes DEST anew by calling FILL (a command that fills a fresh folder) unless DEST/.vorl-source
# already says STAMP; the tree is built beside DEST and moved into place only once complete, so an
# interrupted configure never leaves a half-patched tree behind.
macro (vorl_refresh_juce_tree dest stamp version)
    set (vorl_current_stamp "")
    if (EXISTS "${dest}/.vorl-source")
        file (READ "${dest}/.vorl-source" vorl_current_stamp)
    endif()
    if (NOT vorl_current_stamp STREQUAL "${stamp}")
        set (vorl_staging "${dest}.new")
        file (REMOVE_RECURSE "${vorl_staging}")
        vorl_fill_juce_tree ("${vorl_staging}")
        vorl_apply_juce_patches ("${vorl_staging}" ${version})
        file (WRITE "${vorl_staging}/.vorl-source" "${stamp}")
        file (REMOVE_RECURSE "${dest}")
        file (RENAME "${vorl_staging}" "${dest}")
        message (STATUS "JUCE ${version}: made ${dest} with our patches")
    endif()
endmacro()

function (vorl_unpacked_juce out archive sha256 version)
    file (SHA256 "${archive}" actual)
    if (NOT actual STREQUAL sha256)
        message (FATAL_ERROR "${archive} is not the pinned JUCE ${version} release (sha256 ${actual}, pinned ${sha256} in packaging/sources.lock)")
    endif()
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${archive}")
    set (scratch "${CMAKE_BINARY_DIR}/juce-unpack")
    vorl_juce_patches_digest (digest ${version})
    macro (vorl_fill_juce_tree staging)
        file (REMOVE_RECURSE "${scratch}")
        file (ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${scratch}")
        # A release archive holds one folder, JUCE-VERSION.
        if (NOT EXISTS "${scratch}/JUCE-${version}/modules/juce_core/juce_core.h")
            message (FATAL_ERROR "${archive} holds no JUCE-${version} tree")
        endif()
        file (RENAME "${scratch}/JUCE-${version}" "${staging}")
        file (REMOVE_RECURSE "${scratch}")
    endmacro()
    vorl_refresh_juce_tree ("${CMAKE_BINARY_DIR}/JUCE-${version}" "archive ${sha256}, patches ${digest}" ${version})
    set (${out} "${CMAKE_BINARY_DIR}/JUCE-${version}" PARENT_SCOPE)
endfunction()

function (vorl_copied_juce out config_dir stamp)
    file (STRINGS "${config_dir}/JUCEConfig.cmake" line REGEX "^set\\(JUCE_MODULES_DIR \"[^\"]+\"")
    string (REGEX REPLACE "^set\\(JUCE_MODULES_DIR \"([^\"]+)\".*" "\\1" modules "${line}")
    get_filename_component (version "${config_dir}" NAME)
    string (REGEX REPLACE "^JUCE-" "" version "${version}")
    if (NOT IS_DIRECTORY "${modules}" OR NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
        message (FATAL_ERROR "${config_dir} is not a JUCE CMake package naming its modules folder")
    endif()
    vorl_juce_patches_digest (digest ${version})
    macro (vorl_fill_juce_tree staging)
        file (MAKE_DIRECTORY "${staging}")
        file (COPY "${modules}/" DESTINATION "${staging}/modules")
        file (COPY "${config_dir}/" DESTINATION "${staging}/cmake")
        # The copy's package names the copy's modules; its other files are used where they are.
        file (READ "${staging}/cmake/JUCEConfig.cmake" text)
        string (REPLACE "${modules}" "${staging_final}/modules" text "${text}")
        file (WRITE "${staging}/cmake/JUCEConfig.cmake" "${text}")
    endmacro()
    set (staging_final "${CMAKE_BINARY_DIR}/JUCE-${version}")
    vorl_refresh_juce_tree ("${staging_final}" "${stamp}, patches ${digest}" ${version})
    set (${out} "${staging_final}/cmake" PARENT_SCOPE)
endfunction()

function (vorl_release_juce out)
    set (version ${VORL_JUCE_PINNED_VERSION})
    file (STRINGS "${VORL_SOURCES_LOCK}" line REGEX "^tarball[ ]+JUCE[ ]+${version}[ ]+")
    string (REGEX REPLACE ".*[ ]([0-9a-f]+)$" "\\1" sha256 "${line}")
    if (NOT sha256 MATCHES "^[0-9a-f]+$")
        message (FATAL_ERROR "packaging/sources.lock pins no JUCE ${version} archive")
    endif()
    set (archive "${VORL_JUCE_ARCHIVE}")
    if (archive STREQUAL "")
        set (archive "${CMAKE_BINARY_DIR}/JUCE-${version}.tar.gz")
        if (NOT EXISTS "${archive}")
            message (STATUS "Downloading JUCE ${version} (set VORL_JUCE_ARCHIVE to use a local copy)")
            file (DOWNLOAD "https://github.com/juce-framework/JUCE/archive/refs/tags/${version}.tar.gz"
                  "${archive}.part" EXPECTED_HASH SHA256=${sha256} STATUS status)
            list (GET status 0 code)
            if (NOT code EQUAL 0)
                file (REMOVE "${archive}.part")
                message (FATAL_ERROR "Could not download JUCE ${version}: ${status}")
            endif()
            file (RENAME "${archive}.part" "${archive}")
        endif()
    elseif (NOT EXISTS "${archive}")
        message (FATAL_ERROR "VORL_JUCE_ARCHIVE names no file: ${archive}")
    endif()
    vorl_unpacked_juce (tree "${archive}" ${sha256} ${version})
    set (${out} "${tree}" PARENT_SCOPE)
endfunction()
