# The licences of everything built into what is installed, read from the sources actually built.
#
# Every third-party component compiled or linked into the binaries is declared once below with
# vorl_component: its name, its version (read from its own headers), the licence it is used under,
# the files that hold that licence's text, the binaries that hold it (`module`, the VST 3 module;
# `vorl`, the command-line host) and, for the Debian copyright file, its source files, copyright
# holders and licence short name. From that one list come:
#
#   licenses/         VORL_LICENCES_DIR: the texts for what the default install holds (the module,
#                     and the vorl tool where it is installed), with README.txt, which says what
#                     licence the binaries are under and lists every component with its version,
#                     licence, text files and binaries
#   licenses-module/  VORL_MODULE_LICENCES_DIR: the same for the module alone (the archives that hold
#                     nothing else)
#   VORL_DEBIAN_*     the generated parts of the Debian copyright file (packaging/debian/copyright.in)
#
# A missing text is an error: a package must not ship without it. tests/package/check-licences.py
# checks a package's folder against the symbols of the binaries it describes.

set (VORL_LICENCES_DIR "${CMAKE_BINARY_DIR}/licenses")
set (VORL_MODULE_LICENCES_DIR "${CMAKE_BINARY_DIR}/licenses-module")

set (vorl_components)
set (vorl_debian_roots)
set (vorl_debian_roots_used)
set (vorl_debian_licence_names)
set (VORL_DEBIAN_LICENSES "")

# ---------------------------------------------------------------------------------------------
# Reading versions from the sources.

# vorl_read_version (OUT FILE REGEX): the first capture of REGEX on the first line of FILE it matches.
function (vorl_read_version out file regex)
    if (NOT EXISTS "${file}")
        message (FATAL_ERROR "Licences: ${file}, which holds a version, does not exist")
    endif()
    file (STRINGS "${file}" lines REGEX "${regex}")
    list (LENGTH lines count)
    if (count GREATER 0)
        list (GET lines 0 lines)
    endif()
    if (NOT lines MATCHES "${regex}")
        message (FATAL_ERROR "Licences: no line of ${file} matches ${regex}")
    endif()
    set (${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# vorl_font_version (OUT FILE): the version a TrueType font's name table gives, "Version X.YYY" in
# UTF-16 (the licence notice in the same table says "Version 1.1", which this does not match).
function (vorl_font_version out file)
    file (READ "${file}" hex HEX)
    if (NOT hex MATCHES "00560065007200730069006f006e0020((003[0-9])+002e003[0-9]003[0-9]003[0-9])")
        message (FATAL_ERROR "Licences: ${file} names no version")
    endif()
    string (REGEX REPLACE "003([0-9])" "\\1" version "${CMAKE_MATCH_1}")
    string (REPLACE "002e" "." version "${version}")
    set (${out} "${version}" PARENT_SCOPE)
endfunction()

# vorl_debian_source_version (OUT DIR): the version of the Debian source package unpacked in DIR
# (from its debian/changelog), or empty when DIR is not one.
function (vorl_debian_source_version out dir)
    set (version "")
    if (EXISTS "${dir}/debian/changelog")
        vorl_read_version (version "${dir}/debian/changelog" "^[^ ]+ \\(([^)]+)\\)")
    endif()
    set (${out} "${version}" PARENT_SCOPE)
endfunction()

# vorl_pinned_version (OUT NAME): the version packaging/sources.lock pins NAME to.
function (vorl_pinned_version out name)
    vorl_read_version (version "${PROJECT_SOURCE_DIR}/packaging/sources.lock"
                       "^[a-z]+[ \t]+${name}[ \t]+([^ \t]+)")
    set (${out} "${version}" PARENT_SCOPE)
endfunction()

# vorl_debian_package_of (OUT FILE): " (Debian PACKAGE VERSION)", naming the installed Debian
# package that holds FILE, or empty off Debian.
function (vorl_debian_package_of out file)
    set (result "")
    find_program (VORL_DPKG_QUERY dpkg-query)
    if (VORL_DPKG_QUERY)
        execute_process (COMMAND "${VORL_DPKG_QUERY}" -S "${file}" OUTPUT_VARIABLE owner
                         RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if (status EQUAL 0 AND owner MATCHES "^([^:, ]+)(:[a-z0-9]+)?: ")
            set (package "${CMAKE_MATCH_1}")
            execute_process (COMMAND "${VORL_DPKG_QUERY}" -W "-f=\${Version}" "${package}"
                             OUTPUT_VARIABLE version RESULT_VARIABLE status ERROR_QUIET)
            if (status EQUAL 0 AND NOT version STREQUAL "")
                set (result " (Debian ${package} ${version})")
            endif()
        endif()
    endif()
    set (${out} "${result}" PARENT_SCOPE)
endfunction()

# vorl_runtime_file (OUT NAME): the path of the compiler's own copy of a runtime library.
function (vorl_runtime_file out name)
    execute_process (COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${name} OUTPUT_VARIABLE path
                     OUTPUT_STRIP_TRAILING_WHITESPACE)
    if (NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message (FATAL_ERROR "Licences: ${CMAKE_CXX_COMPILER} does not know where ${name} is")
    endif()
    file (REAL_PATH "${path}" path)
    set (${out} "${path}" PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------------------------
# The Debian copyright file names source files relative to the trees they come from. Each tree
# other than this repository is a root with a prefix of its own; a file in none of them is named
# by its path on the build machine, without the leading slash.

# vorl_debian_root (DIR PREFIX DESCRIPTION)
macro (vorl_debian_root dir prefix description)
    list (APPEND vorl_debian_roots "${dir}")
    set ("vorl_debian_root_prefix_${dir}" "${prefix}")
    set ("vorl_debian_root_text_${dir}" "${description}")
endmacro()

# vorl_debian_path (OUT PATH): PATH (absolute, may end in a pattern) as the copyright file names it.
macro (vorl_debian_path out path)
    set (${out} "")
    foreach (vorl_root IN LISTS vorl_debian_roots)
        string (FIND "${path}" "${vorl_root}/" vorl_at)
        if (vorl_at EQUAL 0)
            string (LENGTH "${vorl_root}/" vorl_length)
            string (SUBSTRING "${path}" ${vorl_length} -1 vorl_rest)
            set (${out} "${vorl_debian_root_prefix_${vorl_root}}${vorl_rest}")
            list (APPEND vorl_debian_roots_used "${vorl_root}")
            break()
        endif()
    endforeach()
    if ("${${out}}" STREQUAL "")
        string (FIND "${path}" "${PROJECT_SOURCE_DIR}/" vorl_at)
        if (vorl_at EQUAL 0)
            file (RELATIVE_PATH ${out} "${PROJECT_SOURCE_DIR}" "${path}")
        else()
            string (REGEX REPLACE "^/" "" ${out} "${path}")
            list (APPEND vorl_debian_roots_used "/")
        endif()
    endif()
endmacro()

# vorl_debian_text (OUT TEXT): TEXT as the continuation lines of a copyright-file field: each
# line indented by one space, an empty line written " .", tabs expanded, trailing spaces dropped.
function (vorl_debian_text out text)
    string (REPLACE "\r" "" text "${text}")
    string (REPLACE "\t" "        " text "${text}")
    string (REGEX REPLACE "[ ]+\n" "\n" text "${text}")
    string (REGEX REPLACE "^\n+" "" text "${text}")
    string (REGEX REPLACE "[ \n]+$" "" text "${text}")
    string (REPLACE "\n" "\n " text " ${text}")
    while (text MATCHES "\n \n")
        string (REPLACE "\n \n" "\n .\n" text "${text}")
    endwhile()
    if (text MATCHES "^ \n|\n $")
        message (FATAL_ERROR "Licences: an empty licence text")
    endif()
    set (${out} "${text}" PARENT_SCOPE)
endfunction()

# vorl_wrap (OUT TEXT): TEXT's paragraphs (separated by empty lines) refilled to lines of at most
# 96 characters; a paragraph whose lines start with spaces is left as it is. TEXT holds no ";".
function (vorl_wrap out text)
    string (REPLACE "\n\n" ";" paragraphs "${text}")
    set (result)
    foreach (paragraph IN LISTS paragraphs)
        if (NOT paragraph MATCHES "^ ")
            string (REGEX REPLACE "[ \n]+" ";" words "${paragraph}")
            set (paragraph "")
            set (line "")
            foreach (word IN LISTS words)
                string (LENGTH "${line} ${word}" length)
                if (line STREQUAL "")
                    set (line "${word}")
                elseif (length GREATER 96)
                    string (APPEND paragraph "${line}\n")
                    set (line "${word}")
                else()
                    string (APPEND line " ${word}")
                endif()
            endforeach()
            string (APPEND paragraph "${line}")
        endif()
        list (APPEND result "${paragraph}")
    endforeach()
    list (JOIN result "\n\n" result)
    set (${out} "${result}" PARENT_SCOPE)
endfunction()

# vorl_read_text (OUT FILE FROM TO): FILE's text from the first occurrence of FROM to the end of the
# first TO after it (either may be empty: the start, the end).
function (vorl_read_text out file from to)
    if (NOT EXISTS "${file}")
        message (FATAL_ERROR "Licences: a licence text is not where it was expected: ${file}")
    endif()
    file (READ "${file}" body)
    if (NOT from STREQUAL "")
        string (FIND "${body}" "${from}" at)
        if (at LESS 0)
            message (FATAL_ERROR "Licences: '${from}' is not in ${file}")
        endif()
        string (SUBSTRING "${body}" ${at} -1 body)
    endif()
    if (NOT to STREQUAL "")
        string (FIND "${body}" "${to}" at)
        if (at LESS 0)
            message (FATAL_ERROR "Licences: '${to}' is not in ${file}")
        endif()
        string (LENGTH "${to}" length)
        math (EXPR length "${at} + ${length}")
        string (SUBSTRING "${body}" 0 ${length} body)
    endif()
    set (${out} "${body}" PARENT_SCOPE)
endfunction()

# vorl_debian_licence (NAME [COMMON FILE] [FILE PATH [FROM TEXT] [TO TEXT]]): a stand-alone License
# paragraph for the short name NAME, once. With COMMON it points to the text Debian systems keep in
# /usr/share/common-licenses/; with FILE it holds FILE's text, from the first occurrence of FROM to
# the end of the first TO after it (both, the pointer first, for a licence with an exception).
function (vorl_debian_licence name)
    cmake_parse_arguments (arg "" "FILE;FROM;TO;COMMON" "" ${ARGN})
    if (name IN_LIST vorl_debian_licence_names)
        return()
    endif()
    set (text "")
    if (arg_COMMON)
        if (NOT EXISTS "/usr/share/common-licenses/${arg_COMMON}")
            message (FATAL_ERROR "Licences: /usr/share/common-licenses/${arg_COMMON} does not exist")
        endif()
        string (APPEND text "On Debian systems, the complete text of this licence can be found in\n"
                            "\"/usr/share/common-licenses/${arg_COMMON}\".\n\n")
    endif()
    if (arg_FILE)
        vorl_read_text (body "${arg_FILE}" "${arg_FROM}" "${arg_TO}")
        string (APPEND text "${body}")
    endif()
    vorl_debian_text (text "${text}")
    string (APPEND VORL_DEBIAN_LICENSES "\nLicense: ${name}\n${text}\n")
    set (VORL_DEBIAN_LICENSES "${VORL_DEBIAN_LICENSES}" PARENT_SCOPE)
    list (APPEND vorl_debian_licence_names "${name}")
    set (vorl_debian_licence_names "${vorl_debian_licence_names}" PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------------------------
# vorl_component (ID NAME name VERSION version LICENCE spdx-expression TEXTS file.txt=path...
#                 IN binary... [FILES path-or-pattern...] [COPYRIGHT line...] [DEBIAN_LICENSE name]
#                 [COMMENT text] [NOTICE text])
# FILES are absolute paths (patterns allowed in the last part) of the component's sources; NOTICE
# is a statement the licence asks the documentation of the binaries to make.
macro (vorl_component id)
    cmake_parse_arguments (vorl_arg "" "NAME;VERSION;LICENCE;DEBIAN_LICENSE;COMMENT;NOTICE" "TEXTS;IN;FILES;COPYRIGHT" ${ARGN})
    foreach (vorl_text IN LISTS vorl_arg_TEXTS)
        if (NOT vorl_text MATCHES "^([^=/]+\\.txt)=(.+)$")
            message (FATAL_ERROR "Licences: ${id}: TEXTS takes NAME.txt=PATH, not '${vorl_text}'")
        endif()
        if (NOT EXISTS "${CMAKE_MATCH_2}")
            message (FATAL_ERROR "The licence of ${vorl_arg_NAME} is not where it was expected: ${CMAKE_MATCH_2}")
        endif()
    endforeach()
    list (APPEND vorl_components ${id})
    foreach (vorl_field IN ITEMS NAME VERSION LICENCE TEXTS IN COPYRIGHT DEBIAN_LICENSE COMMENT NOTICE)
        set (vorl_component_${id}_${vorl_field} "${vorl_arg_${vorl_field}}")
    endforeach()
    set (vorl_component_${id}_FILES)
    foreach (vorl_file IN LISTS vorl_arg_FILES)
        vorl_debian_path (vorl_relative "${vorl_file}")
        list (APPEND vorl_component_${id}_FILES "${vorl_relative}")
    endforeach()
endmacro()

# vorl_component_part (ID OF PARENT FILES path... COPYRIGHT line... DEBIAN_LICENSE name
#                      LICENSE_FILE path [FROM text] [TO text] COMMENT text)
# Files inside a component's tree under a licence of their own that asks for no text to be shipped
# (public domain): a Files paragraph of the Debian copyright file, after the component's own, with
# the licence's words from LICENSE_FILE; README.txt lists the component alone.
macro (vorl_component_part id)
    cmake_parse_arguments (vorl_arg "" "OF;DEBIAN_LICENSE;LICENSE_FILE;FROM;TO;COMMENT" "FILES;COPYRIGHT" ${ARGN})
    list (APPEND vorl_components ${id})
    foreach (vorl_field IN ITEMS NAME VERSION LICENCE IN)
        set (vorl_component_${id}_${vorl_field} "${vorl_component_${vorl_arg_OF}_${vorl_field}}")
    endforeach()
    set (vorl_component_${id}_PART_OF ${vorl_arg_OF})
    foreach (vorl_field IN ITEMS COPYRIGHT DEBIAN_LICENSE COMMENT)
        set (vorl_component_${id}_${vorl_field} "${vorl_arg_${vorl_field}}")
    endforeach()
    set (vorl_component_${id}_TEXTS)
    set (vorl_component_${id}_NOTICE)
    vorl_read_text (vorl_text "${vorl_arg_LICENSE_FILE}" "${vorl_arg_FROM}" "${vorl_arg_TO}")
    # Out of a source file's comment: without its indent.
    string (REGEX REPLACE "\n[ \t]+" "\n" vorl_text "${vorl_text}")
    vorl_debian_text (vorl_component_${id}_LICENSE_TEXT "${vorl_text}")
    set (vorl_component_${id}_FILES)
    foreach (vorl_file IN LISTS vorl_arg_FILES)
        vorl_debian_path (vorl_relative "${vorl_file}")
        list (APPEND vorl_component_${id}_FILES "${vorl_relative}")
    endforeach()
endmacro()

# ---------------------------------------------------------------------------------------------
# The components.

set (vorl_binaries module)
set (vorl_tool_installed FALSE)
if (TARGET vorl AND NOT WIN32)
    # The Windows packages hold the module alone: vorl.exe is built for the tests only.
    set (vorl_tool_installed TRUE)
    list (APPEND vorl_binaries vorl)
endif()
set (vorl_host_binaries)
if (TARGET vorl)
    set (vorl_host_binaries vorl)
endif()

# The IJG licence asks the documentation of binaries built with libjpeg to say so.
set (vorl_ijg_notice "This software is based in part on the work of the Independent JPEG Group.")

get_filename_component (vorl_juce_root "${JUCE_MODULES_DIR}" DIRECTORY)
get_filename_component (vorl_juce_folder "${vorl_juce_root}" NAME)

# Our changes to the framework: the patches the build applied to this copy of it (cmake/JucePatches.cmake)
# (cmake/juce-patches/), which it lists in the copy's .vorl-patches. README.txt names them.
set (vorl_juce_patches)
if (EXISTS "${vorl_juce_root}/.vorl-patches")
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vorl_juce_root}/.vorl-patches")
    file (STRINGS "${vorl_juce_root}/.vorl-patches" vorl_lines)
    foreach (vorl_line IN LISTS vorl_lines)
        string (REGEX REPLACE "^[0-9a-f]+  " "" vorl_line "${vorl_line}")
        list (APPEND vorl_juce_patches "${vorl_line}")
    endforeach()
endif()

if (JUCE_VERSION VERSION_GREATER_EQUAL 8)
    set (vorl_binaries_licence AGPL-3.0-only)
    set (vorl_binaries_licence_text AGPL-3.0.txt)
    vorl_debian_root ("${vorl_juce_root}" "${vorl_juce_folder}/" "the JUCE ${JUCE_VERSION} release archive, unpacked")
else()
    set (vorl_binaries_licence GPL-3.0-or-later)
    set (vorl_binaries_licence_text ../LICENSE)
endif()

# The typefaces, compiled into the module as binary data.
foreach (vorl_font IN ITEMS "ChakraPetch;Chakra Petch;2018 The Chakra Petch Project Authors"
                            "VT323;VT323;2011 The VT323 Project Authors")
    list (GET vorl_font 0 vorl_font_file)
    list (GET vorl_font 1 vorl_font_name)
    list (GET vorl_font 2 vorl_font_copyright)
    vorl_font_version (vorl_version "${PROJECT_SOURCE_DIR}/resources/fonts/${vorl_font_file}-Regular.ttf")
    vorl_component (font-${vorl_font_file}
        NAME "${vorl_font_name} (typeface)" VERSION ${vorl_version} LICENCE OFL-1.1
        TEXTS "fonts-${vorl_font_file}-OFL.txt=${PROJECT_SOURCE_DIR}/resources/fonts/OFL-${vorl_font_file}.txt"
        IN module
        FILES "${PROJECT_SOURCE_DIR}/resources/fonts/${vorl_font_file}-*.ttf"
        COPYRIGHT "${vorl_font_copyright}" DEBIAN_LICENSE OFL-1.1)
endforeach()
vorl_debian_licence (OFL-1.1 FILE "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-ChakraPetch.txt"
                     FROM "SIL OPEN FONT LICENSE Version 1.1")

# The framework: its own code, module by module, from the modules the plug-in and the tool link
# and those they depend on (each module's header names its dependencies).
set (vorl_juce_modules)
# The plug-in wrapper comes as a target of its own per format or part (juce_audio_plugin_client_VST3).
foreach (vorl_target IN ITEMS VantrelVorl VantrelVorl_VST3 vorl_juce_host)
    if (TARGET ${vorl_target})
        get_target_property (vorl_links ${vorl_target} LINK_LIBRARIES)
        foreach (vorl_link IN LISTS vorl_links)
            if (vorl_link MATCHES "^juce::(juce_[A-Za-z0-9_]+)$")
                set (vorl_name "${CMAKE_MATCH_1}")
                if (NOT EXISTS "${JUCE_MODULES_DIR}/${vorl_name}/${vorl_name}.h")
                    string (REGEX REPLACE "_[A-Za-z0-9]+$" "" vorl_name "${vorl_name}")
                endif()
                if (EXISTS "${JUCE_MODULES_DIR}/${vorl_name}/${vorl_name}.h")
                    list (APPEND vorl_juce_modules ${vorl_name})
                endif()
            endif()
        endforeach()
    endif()
endforeach()
list (REMOVE_DUPLICATES vorl_juce_modules)
set (vorl_juce_pending ${vorl_juce_modules})
while (vorl_juce_pending)
    list (POP_FRONT vorl_juce_pending vorl_juce_module)
    file (STRINGS "${JUCE_MODULES_DIR}/${vorl_juce_module}/${vorl_juce_module}.h" vorl_juce_dependencies
          REGEX "^[ \t]*dependencies:")
    string (REGEX REPLACE "^[ \t]*dependencies:" "" vorl_juce_dependencies "${vorl_juce_dependencies}")
    string (REGEX MATCHALL "juce_[a-z0-9_]+" vorl_juce_dependencies "${vorl_juce_dependencies}")
    foreach (vorl_juce_dependency IN LISTS vorl_juce_dependencies)
        if (NOT vorl_juce_dependency IN_LIST vorl_juce_modules)
            list (APPEND vorl_juce_modules ${vorl_juce_dependency})
            list (APPEND vorl_juce_pending ${vorl_juce_dependency})
        endif()
    endforeach()
endwhile()
list (SORT vorl_juce_modules)
# A module's own files are named juce_*; the third-party code some modules bundle is not, and what
# of it is compiled in is declared below as a component of its own.
set (vorl_juce_framework_files)
set (vorl_juce_isc_files)
foreach (vorl_juce_module IN LISTS vorl_juce_modules)
    file (READ "${JUCE_MODULES_DIR}/${vorl_juce_module}/${vorl_juce_module}.h" vorl_juce_header LIMIT 1500)
    if (vorl_juce_header MATCHES "under the terms of the ISC license")
        list (APPEND vorl_juce_isc_files "${JUCE_MODULES_DIR}/${vorl_juce_module}/*juce_*")
    else()
        list (APPEND vorl_juce_framework_files "${JUCE_MODULES_DIR}/${vorl_juce_module}/*juce_*")
    endif()
endforeach()

if (JUCE_VERSION VERSION_GREATER_EQUAL 8)
    set (vorl_vst3_sdk "${JUCE_MODULES_DIR}/juce_audio_processors_headless/format_types/VST3_SDK")
    vorl_component (JUCE
        NAME JUCE VERSION ${JUCE_VERSION} LICENCE AGPL-3.0-only
        TEXTS "JUCE.txt=${vorl_juce_root}/LICENSE.md" "AGPL-3.0.txt=${PROJECT_SOURCE_DIR}/packaging/licenses/AGPL-3.0.txt"
        IN module ${vorl_host_binaries}
        FILES ${vorl_juce_framework_files}
        COPYRIGHT "Raw Material Software Limited" DEBIAN_LICENSE AGPL-3
        COMMENT "Offered under the AGPLv3 or a commercial licence (licenses/JUCE.txt), and used under the AGPLv3.")
    vorl_debian_licence (AGPL-3 FILE "${PROJECT_SOURCE_DIR}/packaging/licenses/AGPL-3.0.txt")
    vorl_read_version (vorl_vst3_version "${vorl_vst3_sdk}/pluginterfaces/vst/vsttypes.h"
                       "define kVstVersionString[ \t]+\"VST ([0-9.]+)\"")
    vorl_component (VST3-SDK
        NAME "VST 3 SDK" VERSION ${vorl_vst3_version} LICENCE MIT
        TEXTS "VST3-SDK.txt=${vorl_vst3_sdk}/LICENSE.txt"
        IN module ${vorl_host_binaries}
        FILES "${vorl_vst3_sdk}/base/*" "${vorl_vst3_sdk}/pluginterfaces/*" "${vorl_vst3_sdk}/public.sdk/*"
        COPYRIGHT "Steinberg Media Technologies GmbH" DEBIAN_LICENSE Expat)
    vorl_debian_licence (Expat FILE "${vorl_vst3_sdk}/LICENSE.txt" FROM "Permission is hereby granted" TO "SOFTWARE.")
    # Two public-domain pieces the VST 3 code compiles in: the SDK's JSON reader (for moduleinfo.json)
    # and the host extensions the framework bundles beside the SDK.
    set (vorl_json "${vorl_vst3_sdk}/public.sdk/source/vst/moduleinfo/json.h")
    vorl_component_part (VST3-SDK-json OF VST3-SDK
        FILES "${vorl_json}" COPYRIGHT "The authors of json.h (dedicated to the public domain)"
        DEBIAN_LICENSE public-domain LICENSE_FILE "${vorl_json}" FROM "This is free and unencumbered" TO "unlicense.org/>."
        COMMENT "Its JSON reader, json.h, which its authors dedicated to the public domain.")
    set (vorl_psl "${JUCE_MODULES_DIR}/juce_audio_processors_headless/format_types/pslextensions")
    vorl_component_part (JUCE-pslextensions OF JUCE
        FILES "${vorl_psl}/*" COPYRIGHT "PreSonus Software Ltd. (placed in the public domain)"
        DEBIAN_LICENSE public-domain LICENSE_FILE "${vorl_psl}/ipslviewembedding.h"
        FROM "Written and placed in the PUBLIC DOMAIN" TO "PUBLIC DOMAIN by PreSonus Software Ltd."
        COMMENT "The plug-in host extensions it bundles (pslextensions), placed in the public domain by their authors.")

    # The libraries the framework compiles from its own copies.
    set (vorl_zlib "${JUCE_MODULES_DIR}/juce_core/zip/zlib")
    vorl_read_version (vorl_version "${vorl_zlib}/zlib.h" "define ZLIB_VERSION \"([^\"]+)\"")
    vorl_component (zlib
        NAME zlib VERSION ${vorl_version} LICENCE Zlib TEXTS "zlib.txt=${vorl_zlib}/LICENSE"
        IN module ${vorl_host_binaries} FILES "${vorl_zlib}/*"
        COPYRIGHT "1995-2022 Jean-loup Gailly and Mark Adler" DEBIAN_LICENSE Zlib)
    vorl_debian_licence (Zlib FILE "${vorl_zlib}/LICENSE" FROM "This software is provided" TO "source distribution.")

    set (vorl_png "${JUCE_MODULES_DIR}/juce_graphics/image_formats/pnglib")
    vorl_read_version (vorl_version "${vorl_png}/png.h" "define PNG_LIBPNG_VER_STRING \"([^\"]+)\"")
    vorl_component (libpng
        NAME libpng VERSION ${vorl_version} LICENCE libpng-2.0 TEXTS "libpng.txt=${vorl_png}/LICENSE"
        IN module ${vorl_host_binaries} FILES "${vorl_png}/*"
        COPYRIGHT "1995-2019 The PNG Reference Library Authors" "2018-2019 Cosmin Truta"
                  "2000-2002, 2004, 2006-2018 Glenn Randers-Pehrson" "1996-1997 Andreas Dilger"
                  "1995-1996 Guy Eric Schalnat, Group 42, Inc."
        DEBIAN_LICENSE libpng-2.0)
    vorl_debian_licence (libpng-2.0 FILE "${vorl_png}/LICENSE" FROM "PNG Reference Library License version 2")

    set (vorl_jpeg "${JUCE_MODULES_DIR}/juce_graphics/image_formats/jpglib")
    vorl_read_version (vorl_version "${vorl_jpeg}/jversion.h" "define JVERSION[ \t]+\"([^ \"]+)")
    vorl_component (libjpeg
        NAME "libjpeg (IJG)" VERSION ${vorl_version} LICENCE IJG TEXTS "libjpeg.txt=${vorl_jpeg}/README"
        NOTICE "${vorl_ijg_notice}"
        IN module ${vorl_host_binaries} FILES "${vorl_jpeg}/*"
        COPYRIGHT "1991-2024 Thomas G. Lane, Guido Vollbeding" DEBIAN_LICENSE IJG)
    vorl_debian_licence (IJG FILE "${vorl_jpeg}/README" FROM "LEGAL ISSUES\n============" TO "assumed by the product vendor.")

    set (vorl_harfbuzz "${JUCE_MODULES_DIR}/juce_graphics/fonts/harfbuzz")
    vorl_read_version (vorl_version "${vorl_harfbuzz}/hb-version.h" "define HB_VERSION_STRING \"([^\"]+)\"")
    vorl_component (HarfBuzz
        NAME HarfBuzz VERSION ${vorl_version} LICENCE MIT-Modern-Variant TEXTS "harfbuzz.txt=${vorl_harfbuzz}/COPYING"
        IN module ${vorl_host_binaries} FILES "${vorl_harfbuzz}/*"
        COPYRIGHT "2010-2022 Google, Inc." "2005-2023 Behdad Esfahbod" "2004-2023 Red Hat, Inc."
                  "The HarfBuzz Authors (see licenses/harfbuzz.txt)"
        DEBIAN_LICENSE MIT-Modern-Variant)
    vorl_debian_licence (MIT-Modern-Variant FILE "${vorl_harfbuzz}/COPYING" FROM "Permission is hereby granted")

    set (vorl_sheenbidi "${JUCE_MODULES_DIR}/juce_graphics/unicode/sheenbidi")
    vorl_read_version (vorl_version "${vorl_sheenbidi}/Headers/SheenBidi/SBVersion.h"
                       "define SHEENBIDI_VERSION_STRING[ \t]+\"([^\"]+)\"")
    vorl_component (SheenBidi
        NAME SheenBidi VERSION ${vorl_version} LICENCE Apache-2.0 TEXTS "SheenBidi.txt=${vorl_sheenbidi}/LICENSE"
        IN module ${vorl_host_binaries} FILES "${vorl_sheenbidi}/*"
        COPYRIGHT "2014-2025 Muhammad Tayyab Akram" DEBIAN_LICENSE Apache-2.0)
    vorl_debian_licence (Apache-2.0 COMMON Apache-2.0)

    if (vorl_host_binaries)
        # The tool reads FLAC and Ogg Vorbis files with the framework's copies of the codecs.
        set (vorl_codecs "${JUCE_MODULES_DIR}/juce_audio_formats/codecs")
        vorl_read_version (vorl_version "${vorl_codecs}/juce_FlacAudioFormat.cpp" "define PACKAGE_VERSION \"([^\"]+)\"")
        vorl_component (FLAC
            NAME FLAC VERSION ${vorl_version} LICENCE BSD-3-Clause TEXTS "FLAC.txt=${vorl_codecs}/flac/Flac Licence.txt"
            IN vorl FILES "${vorl_codecs}/flac/*"
            COPYRIGHT "2000-2009 Josh Coalson" "2011-2023 Xiph.Org Foundation" DEBIAN_LICENSE BSD-3-clause)
        vorl_debian_licence (BSD-3-clause FILE "${vorl_codecs}/flac/Flac Licence.txt" FROM "Redistribution and use")
        file (GLOB vorl_vorbis LIST_DIRECTORIES true "${vorl_codecs}/oggvorbis/libvorbis-*")
        vorl_read_version (vorl_version "${vorl_vorbis}/lib/info.c" "define GENERAL_VENDOR_STRING \"Xiph.Org libVorbis ([^\"]+)\"")
        vorl_component (OggVorbis
            NAME "Ogg Vorbis" VERSION ${vorl_version} LICENCE BSD-3-Clause
            TEXTS "OggVorbis.txt=${vorl_codecs}/oggvorbis/Ogg Vorbis Licence.txt"
            IN vorl FILES "${vorl_codecs}/oggvorbis/*"
            COPYRIGHT "1994-2020 Xiph.Org Foundation" DEBIAN_LICENSE BSD-3-clause
            COMMENT "libvorbis ${vorl_version} with libogg, under the same licence as FLAC, in Xiph.Org's own wording (licenses/OggVorbis.txt).")
    endif()
else()
    # Debian's JUCE: its copyright file covers the framework and the VST 3 SDK it carries; the
    # libraries JUCE bundles are not in Debian's copy (linked from the system, or on Windows from
    # the builds below).
    set (vorl_vst3_sdk "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
    vorl_component (JUCE
        NAME JUCE VERSION ${JUCE_VERSION} LICENCE GPL-3.0-only
        TEXTS "JUCE.txt=/usr/share/doc/juce-modules-source/copyright"
        IN module ${vorl_host_binaries}
        FILES ${vorl_juce_framework_files}
        COPYRIGHT "Raw Material Software Limited" DEBIAN_LICENSE GPL-3
        COMMENT "Used under the GPLv3 (Debian's statement: licenses/JUCE.txt).")
    vorl_debian_licence (GPL-3 COMMON GPL-3)
    if (vorl_juce_isc_files)
        vorl_component (JUCE-ISC
            NAME "JUCE (ISC modules)" VERSION ${JUCE_VERSION} LICENCE ISC TEXTS "JUCE.txt=/usr/share/doc/juce-modules-source/copyright"
            IN module ${vorl_host_binaries} FILES ${vorl_juce_isc_files}
            COPYRIGHT "Raw Material Software Limited" DEBIAN_LICENSE ISC)
        vorl_debian_licence (ISC FILE "${JUCE_MODULES_DIR}/juce_core/juce_core.h"
                             FROM "The code included in this file" TO "DISCLAIMED.")
    endif()
    vorl_read_version (vorl_vst3_version "${vorl_vst3_sdk}/pluginterfaces/vst/vsttypes.h"
                       "define kVstVersionString[ \t]+\"VST ([0-9.]+)\"")
    vorl_component (VST3-SDK
        NAME "VST 3 SDK" VERSION ${vorl_vst3_version} LICENCE GPL-3.0-only
        TEXTS "VST3-SDK.txt=${vorl_vst3_sdk}/LICENSE.txt"
        IN module ${vorl_host_binaries}
        FILES "${vorl_vst3_sdk}/base/*" "${vorl_vst3_sdk}/pluginterfaces/*" "${vorl_vst3_sdk}/public.sdk/*"
        COPYRIGHT "Steinberg Media Technologies GmbH" DEBIAN_LICENSE GPL-3
        COMMENT "Offered under Steinberg's VST 3 licence or the GPLv3 (licenses/VST3-SDK.txt), and used under the GPLv3.")
    vorl_debian_licence (GPL-3 COMMON GPL-3)
endif()

# expat, where it is built from source into the module (the system's is linked otherwise).
if (VORL_EXPAT_SOURCE_DIR)
    vorl_read_version (vorl_expat_version "${VORL_EXPAT_SOURCE_DIR}/lib/expat.h" "define XML_MAJOR_VERSION ([0-9]+)")
    foreach (vorl_part MINOR MICRO)
        vorl_read_version (vorl_version "${VORL_EXPAT_SOURCE_DIR}/lib/expat.h" "define XML_${vorl_part}_VERSION ([0-9]+)")
        string (APPEND vorl_expat_version ".${vorl_version}")
    endforeach()
    get_filename_component (vorl_expat_package "${VORL_EXPAT_SOURCE_DIR}" DIRECTORY)
    vorl_debian_source_version (vorl_expat_debian "${vorl_expat_package}")
    if (vorl_expat_debian)
        # Debian's source package: its top folder holds debian/ beside expat/.
        get_filename_component (vorl_folder "${vorl_expat_package}" NAME)
        vorl_debian_root ("${vorl_expat_package}" "${vorl_folder}/"
                          "Debian's source package expat ${vorl_expat_debian}, unpacked (dpkg-source -x)")
        set (vorl_expat_version "${vorl_expat_version} (Debian ${vorl_expat_debian})")
    else()
        vorl_debian_root ("${VORL_EXPAT_SOURCE_DIR}" "expat-${vorl_expat_version}/"
                          "the expat ${vorl_expat_version} release archive, unpacked")
    endif()
    vorl_component (expat
        NAME expat VERSION "${vorl_expat_version}" LICENCE MIT TEXTS "expat.txt=${VORL_EXPAT_SOURCE_DIR}/COPYING"
        IN module FILES "${VORL_EXPAT_SOURCE_DIR}/lib/*"
        COPYRIGHT "1998-2000 Thai Open Source Software Center Ltd and Clark Cooper" "2001-2022 Expat maintainers"
        DEBIAN_LICENSE Expat)
    vorl_debian_licence (Expat FILE "${VORL_EXPAT_SOURCE_DIR}/COPYING" FROM "Permission is hereby granted" TO "SOFTWARE.")
endif()

# The compiler's full version (MinGW-w64's GCC calls itself "12-posix" to CMake).
execute_process (COMMAND "${CMAKE_CXX_COMPILER}" -dumpfullversion OUTPUT_VARIABLE vorl_gcc_version
                 OUTPUT_STRIP_TRAILING_WHITESPACE)
string (REGEX MATCH "^[0-9]+" vorl_gcc_major "${vorl_gcc_version}")
set (vorl_gcc_exception_text "/usr/share/doc/gcc-${vorl_gcc_major}-base/copyright")
if (MINGW)
    # Built for Windows from Debian's sources: libpng and libjpeg-turbo (scripts/build-windows.sh
    # names their licence files), zlib from Debian's Windows build of it. The C++ runtime, libgcc,
    # winpthreads and the C runtime's startup code of MinGW-w64 are linked statically.
    set (vorl_windows_texts)
    foreach (vorl_entry IN LISTS VORL_WINDOWS_LICENCES)
        string (REPLACE "=" ";" vorl_entry "${vorl_entry}")
        list (GET vorl_entry 0 vorl_name)
        list (GET vorl_entry 1 vorl_file)
        set (vorl_windows_text_${vorl_name} "${vorl_file}")
        list (APPEND vorl_windows_texts ${vorl_name})
    endforeach()
    foreach (vorl_name IN ITEMS libpng libjpeg-turbo libjpeg-IJG)
        if (NOT vorl_name IN_LIST vorl_windows_texts)
            message (FATAL_ERROR "Licences: VORL_WINDOWS_LICENCES names no licence file for ${vorl_name}")
        endif()
    endforeach()

    get_filename_component (vorl_png_source "${vorl_windows_text_libpng}" DIRECTORY)
    vorl_read_version (vorl_version "${vorl_png_source}/png.h" "define PNG_LIBPNG_VER_STRING \"([^\"]+)\"")
    vorl_debian_source_version (vorl_debian "${vorl_png_source}")
    if (vorl_debian)
        string (APPEND vorl_version " (Debian ${vorl_debian})")
    endif()
    vorl_component (libpng
        NAME libpng VERSION "${vorl_version}" LICENCE libpng-2.0
        TEXTS "libpng.txt=${vorl_windows_text_libpng}" IN module)

    get_filename_component (vorl_jpeg_source "${vorl_windows_text_libjpeg-turbo}" DIRECTORY)
    vorl_read_version (vorl_version "${vorl_jpeg_source}/CMakeLists.txt" "set\\(VERSION ([0-9.]+)\\)")
    vorl_debian_source_version (vorl_debian "${vorl_jpeg_source}")
    if (vorl_debian)
        string (APPEND vorl_version " (Debian ${vorl_debian})")
    endif()
    vorl_component (libjpeg-turbo
        NAME libjpeg-turbo VERSION "${vorl_version}" LICENCE IJG NOTICE "${vorl_ijg_notice}"
        TEXTS "libjpeg-turbo.txt=${vorl_windows_text_libjpeg-turbo}" "libjpeg-IJG.txt=${vorl_windows_text_libjpeg-IJG}"
        IN module)

    vorl_read_version (vorl_version "${ZLIB_INCLUDE_DIR}/zlib.h" "define ZLIB_VERSION \"([^\"]+)\"")
    vorl_pinned_version (vorl_debian libz-mingw-w64-dev)
    vorl_component (zlib
        NAME zlib VERSION "${vorl_version} (Debian libz-mingw-w64-dev ${vorl_debian})" LICENCE Zlib
        TEXTS "zlib.txt=/usr/share/doc/libz-mingw-w64-dev/copyright" IN module)

    vorl_runtime_file (vorl_libstdcxx libstdc++.a)
    vorl_debian_package_of (vorl_debian "${vorl_libstdcxx}")
    vorl_component (GCC-runtime
        NAME "GCC runtime (libstdc++, libgcc)" VERSION "${vorl_gcc_version}${vorl_debian}"
        LICENCE "GPL-3.0-or-later WITH GCC-exception-3.1"
        TEXTS "GCC-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright" IN module)

    vorl_runtime_file (vorl_mingwex libmingwex.a)
    get_filename_component (vorl_mingw_lib "${vorl_mingwex}" DIRECTORY)
    set (vorl_mingw_version "")
    foreach (vorl_part MAJOR MINOR BUGFIX)
        vorl_read_version (vorl_version "${vorl_mingw_lib}/../include/_mingw_mac.h" "define __MINGW64_VERSION_${vorl_part} ([0-9]+)")
        list (APPEND vorl_mingw_version ${vorl_version})
    endforeach()
    list (JOIN vorl_mingw_version "." vorl_mingw_version)
    vorl_debian_package_of (vorl_debian "${vorl_mingwex}")
    vorl_component (mingw-w64-runtime
        NAME "MinGW-w64 runtime (CRT startup, winpthreads)" VERSION "${vorl_mingw_version}${vorl_debian}"
        LICENCE "ZPL-2.1 AND MIT AND BSD-3-Clause AND public domain"
        TEXTS "mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-common/copyright" IN module)
elseif (VORL_PORTABLE_BUNDLE)
    # libstdc++ and libgcc, linked into the module (not the tool): GPL-3 with the GCC Runtime
    # Library Exception.
    set (vorl_gcc_files)
    foreach (vorl_archive IN ITEMS libstdc++.a libgcc.a libgcc_eh.a)
        vorl_runtime_file (vorl_path ${vorl_archive})
        list (APPEND vorl_gcc_files "${vorl_path}")
    endforeach()
    list (GET vorl_gcc_files 0 vorl_libstdcxx)
    vorl_debian_package_of (vorl_debian "${vorl_libstdcxx}")
    set (vorl_version "${vorl_gcc_version}${vorl_debian}")
    vorl_component (GCC-runtime
        NAME "GCC runtime (libstdc++, libgcc)" VERSION "${vorl_version}" LICENCE "GPL-3.0-or-later WITH GCC-exception-3.1"
        TEXTS "GCC-runtime.txt=${vorl_gcc_exception_text}" IN module
        FILES ${vorl_gcc_files}
        COPYRIGHT "1986-2022 Free Software Foundation, Inc."
        DEBIAN_LICENSE "GPL-3+ with GCC-Runtime-Library-3.1 exception")
    vorl_debian_licence ("GPL-3+ with GCC-Runtime-Library-3.1 exception" COMMON GPL-3
                         FILE "${vorl_gcc_exception_text}" FROM "GCC RUNTIME LIBRARY EXCEPTION"
                         TO "requirements of the license of GCC.")
endif()

# ---------------------------------------------------------------------------------------------
# The folders. README.txt lists the components after the line "Built into the binaries:", each as
# its name on a line of its own and then its version, licence (an SPDX expression), texts (the
# files in the folder that hold the licence's text) and binaries, one indented "field: value" line
# each; tests/package/check-licences.py reads it so.

set (vorl_binary_module "the VST 3 module, ${VORL_BUNDLE_NAME}")
set (vorl_binary_vorl "the command-line host")

# vorl_write_licences (DIR BINARY...)
function (vorl_write_licences dir)
    set (binaries ${ARGN})
    file (REMOVE_RECURSE "${dir}")
    file (MAKE_DIRECTORY "${dir}")

    set (list "")
    set (notices)
    foreach (id IN LISTS vorl_components)
        if (vorl_component_${id}_PART_OF)
            continue()
        endif()
        set (in)
        foreach (binary IN LISTS vorl_component_${id}_IN)
            if (binary IN_LIST binaries)
                list (APPEND in ${binary})
            endif()
        endforeach()
        if (NOT in)
            continue()
        endif()
        set (names)
        foreach (text IN LISTS vorl_component_${id}_TEXTS)
            string (REGEX MATCH "^([^=]+)=(.+)$" text "${text}")
            configure_file ("${CMAKE_MATCH_2}" "${dir}/${CMAKE_MATCH_1}" COPYONLY)
            list (APPEND names "${CMAKE_MATCH_1}")
        endforeach()
        list (JOIN names " " names)
        list (JOIN in " " in)
        if (vorl_component_${id}_NOTICE)
            list (APPEND notices "${vorl_component_${id}_NOTICE}")
        endif()
        string (APPEND list "
${vorl_component_${id}_NAME}
  version:   ${vorl_component_${id}_VERSION}
  licence:   ${vorl_component_${id}_LICENCE}
  texts:     ${names}
  binaries:  ${in}
")
    endforeach()

    set (notice "")
    if (notices)
        list (REMOVE_DUPLICATES notices)
        list (JOIN notices "\n" notice)
        set (notice "\n${notice}\n")
    endif()
    set (described)
    foreach (binary IN LISTS binaries)
        list (APPEND described "${binary} (${vorl_binary_${binary}})")
    endforeach()
    list (JOIN described ", " described)
    if (JUCE_VERSION VERSION_GREATER_EQUAL 8)
        set (statement
"The binaries are built on the JUCE framework ${JUCE_VERSION}, which is available under the GNU Affero
General Public License version 3 (AGPLv3) or a commercial licence, and which they use under the
AGPLv3. The binaries are therefore distributed under the GNU Affero General Public License version
3. Vantrel Vorl's own source code is licensed under the GNU General Public License version 3 or
later: section 13 of each of the two licences allows a work under one to be combined with a work
under the other.")
    else()
        set (statement
"The binaries are built on the JUCE framework ${JUCE_VERSION}, which is available under the GNU General
Public License version 3 (GPLv3) or a commercial licence, and which they use under the GPLv3. Like
Vantrel Vorl's own source code, they are distributed under the GNU General Public License version 3
or later; the framework's code in them is under version 3 of that licence.")
    endif()
    if (vorl_juce_patches)
        list (JOIN vorl_juce_patches "\n  " patches)
        string (APPEND statement "

The framework's code in the binaries is modified by Vantrel; each modified file says so where it was
changed. The changes are these patches in Vantrel Vorl's source (cmake/juce-patches/):
  ${patches}")
    endif()
    file (WRITE "${dir}/README.txt"
"${VORL_PRODUCT_NAME} ${PROJECT_VERSION}: the licences of the binaries this folder comes with

Binaries: ${described}
Licence of the binaries: ${vorl_binaries_licence}, text in ${vorl_binaries_licence_text}
Licence of Vantrel Vorl's own source code: GPL-3.0-or-later, text in ../LICENSE

${statement}
${notice}
Each component below is built into the binaries named beside it, and used under the licence given
(an SPDX expression) whose text is in the files named, in this folder.

Built into the binaries:
${list}")
endfunction()

vorl_write_licences ("${VORL_LICENCES_DIR}" ${vorl_binaries})
vorl_write_licences ("${VORL_MODULE_LICENCES_DIR}" module)

# ---------------------------------------------------------------------------------------------
# The Debian copyright file's generated parts (packaging/debian/copyright.in): the Comment of its
# header (VORL_DEBIAN_COMMENT), a Files paragraph per component in the Debian package's binaries
# (VORL_DEBIAN_FILES) and the stand-alone License paragraphs they name (VORL_DEBIAN_LICENSES).
if (NOT WIN32)
    set (vorl_described "VST 3 module (usr/lib/vst3)")
    if (vorl_tool_installed)
        string (APPEND vorl_described " and the vorl tool (usr/bin/vorl)")
    endif()
    if (JUCE_VERSION VERSION_GREATER_EQUAL 8)
        set (vorl_comment
"The binaries in this package, the ${vorl_described}, are built on the JUCE
framework ${JUCE_VERSION}, which they use under the GNU Affero General Public License version 3, and are
distributed under the AGPL-3 (its text below, and in /usr/share/doc/vantrel-vorl/licenses/AGPL-3.0.txt).
Vantrel Vorl's own source code is licensed GPL-3+: section 13 of each licence allows the combination.")
    else()
        set (vorl_comment
"The binaries in this package, the ${vorl_described}, are built on the JUCE
framework ${JUCE_VERSION}, which they use under the GNU General Public License version 3, and are
distributed under the GPL-3+, like Vantrel Vorl's own source code.")
    endif()
    string (APPEND vorl_comment "

The Files paragraphs below describe the sources of everything built into the binaries. Their paths
are relative to Vantrel Vorl's source repository, except for those that start with one of:

")
    list (REMOVE_DUPLICATES vorl_debian_roots_used)
    set (vorl_roots "")
    foreach (vorl_root IN LISTS vorl_debian_roots_used)
        if (vorl_root STREQUAL "/")
            string (APPEND vorl_roots "  usr/: the build machine's own files, from the Debian packages the paragraphs name\n")
        else()
            string (APPEND vorl_roots "  ${vorl_debian_root_prefix_${vorl_root}}: ${vorl_debian_root_text_${vorl_root}}\n")
        endif()
    endforeach()
    string (APPEND vorl_comment "${vorl_roots}
Of a framework module, its own files (named juce_*) are described: the third-party code it compiles
in has a paragraph of its own, and the third-party code it bundles without compiling it in is not
described. Every licence's text is also in /usr/share/doc/vantrel-vorl/licenses/, whose README.txt
lists each component with its version and licence.")
    vorl_wrap (vorl_comment "${vorl_comment}")
    vorl_debian_text (VORL_DEBIAN_COMMENT "${vorl_comment}")
    string (REGEX REPLACE "^ " "" VORL_DEBIAN_COMMENT "${VORL_DEBIAN_COMMENT}")

    set (VORL_DEBIAN_FILES "")
    foreach (vorl_id IN LISTS vorl_components)
        if (NOT vorl_component_${vorl_id}_FILES)
            continue()
        endif()
        set (vorl_in)
        foreach (vorl_binary IN LISTS vorl_component_${vorl_id}_IN)
            if (vorl_binary IN_LIST vorl_binaries)
                list (APPEND vorl_in ${vorl_binary})
            endif()
        endforeach()
        if (NOT vorl_in)
            continue()
        endif()
        list (JOIN vorl_in " and " vorl_in)
        string (REPLACE "module" "the module" vorl_in "${vorl_in}")
        list (JOIN vorl_component_${vorl_id}_FILES "\n " vorl_files)
        list (JOIN vorl_component_${vorl_id}_COPYRIGHT "\n " vorl_copyright)
        set (vorl_texts)
        foreach (vorl_text IN LISTS vorl_component_${vorl_id}_TEXTS)
            string (REGEX REPLACE "=.*" "" vorl_text "${vorl_text}")
            list (APPEND vorl_texts "licenses/${vorl_text}")
        endforeach()
        list (JOIN vorl_texts ", " vorl_texts)
        set (vorl_comment "${vorl_component_${vorl_id}_NAME} ${vorl_component_${vorl_id}_VERSION}, in ${vorl_in}.")
        if (vorl_component_${vorl_id}_COMMENT)
            string (APPEND vorl_comment " ${vorl_component_${vorl_id}_COMMENT}")
        else()
            string (APPEND vorl_comment " Licence text: ${vorl_texts}.")
        endif()
        vorl_wrap (vorl_comment "${vorl_comment}")
        string (REPLACE "\n" "\n " vorl_comment "${vorl_comment}")
        set (vorl_licence "${vorl_component_${vorl_id}_DEBIAN_LICENSE}")
        if (vorl_component_${vorl_id}_PART_OF)
            string (APPEND vorl_licence "\n${vorl_component_${vorl_id}_LICENSE_TEXT}")
        endif()
        string (APPEND VORL_DEBIAN_FILES "
Files: ${vorl_files}
Copyright: ${vorl_copyright}
License: ${vorl_licence}
Comment: ${vorl_comment}
")
    endforeach()
endif()
