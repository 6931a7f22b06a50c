# Run by CPack for the Windows installer once it has staged the files (CPACK_PRE_BUILD_SCRIPTS, set
# in CPackProjectConfig.cmake.in): writes files.nsh into CPack's folder for the installer, which
# NSIS.template.in includes. The staged documents and presets are its one list of what goes into
# the install folder and the all-users preset folder, so what the installer writes and what the
# uninstaller removes cannot differ:
#
#   VORL_MAKE_FOLDERS      each folder the documents go into, parents first, through the template's
#                          VORL_MAKE_FOLDER with a bit of its own (4, 8, 16, ...)
#   VORL_INSTALL_FILES     SetOutPath and File for each document
#   VORL_UNINSTALL_FILES   Delete for each document
#   VORL_REMOVE_FOLDERS    those folders, deepest first, through VORL_REMOVE_FOLDER with their bits
#
# Bits 1 and 2 are the template's own (the install folder's parent and the install folder). The
# module is placed by the template itself; a staged file outside the documents and the presets is
# an error, since the installer would not know where it goes. Lines are in
# sorted order, so the installer is the same bytes for the same files.

if (NOT CPACK_GENERATOR STREQUAL "NSIS")
    return()
endif()

# An earlier run's list must not outlive a failure of this one.
set (list_file "${CPACK_TOPLEVEL_DIRECTORY}/files.nsh")
file (REMOVE "${list_file}")

set (staged "${CPACK_TEMPORARY_DIRECTORY}")
set (docdir "${CPACK_VORL_NSIS_DOCDIR}")
file (GLOB_RECURSE staged_files LIST_DIRECTORIES false RELATIVE "${staged}" "${staged}/*")
list (SORT staged_files)

# Each staged file as ROOT|PATH: the documents under the install folder, the presets under the
# all-users application data folder (ProgramData, the installer runs with SetShellVarContext all),
# where "VST3 Presets" is the folder every host looks in.
set (entries)
set (presetdir "${CPACK_VORL_NSIS_PRESETDIR}")
foreach (file IN LISTS staged_files)
    if (file STREQUAL CPACK_VORL_NSIS_MODULE)
        continue()
    endif()
    if (file MATCHES "[\"`|]")
        message (FATAL_ERROR "The installer cannot name the staged file ${file}")
    endif()
    string (FIND "${file}" "${docdir}/" at_docs)
    string (FIND "${file}" "${presetdir}/" at_presets)
    if (at_docs EQUAL 0)
        string (LENGTH "${docdir}/" skip)
        string (SUBSTRING "${file}" ${skip} -1 relative)
        list (APPEND entries "$INSTDIR|${relative}")
    elseif (at_presets EQUAL 0)
        list (APPEND entries "$APPDATA|${file}")
    else()
        message (FATAL_ERROR "The installer has no place for the staged file ${file}")
    endif()
endforeach()
list (SORT entries)
list (FIND staged_files "${CPACK_VORL_NSIS_MODULE}" module_at)
if (module_at LESS 0)
    message (FATAL_ERROR "The module ${CPACK_VORL_NSIS_MODULE} is not staged")
endif()

# A path as NSIS reads it: backslashes, and $ written $$ (the root is NSIS's own variable).
function (vorl_nsis_path out root path)
    string (REPLACE "$" "$$" path "${path}")
    string (REPLACE "/" "\\" path "${path}")
    set (${out} "${root}\\${path}" PARENT_SCOPE)
endfunction()

function (vorl_split entry root_out path_out)
    string (FIND "${entry}" "|" bar)
    string (SUBSTRING "${entry}" 0 ${bar} root)
    math (EXPR bar "${bar} + 1")
    string (SUBSTRING "${entry}" ${bar} -1 path)
    set (${root_out} "${root}" PARENT_SCOPE)
    set (${path_out} "${path}" PARENT_SCOPE)
endfunction()

# The folders under each root that hold files, each with its parents.
set (folders)
foreach (entry IN LISTS entries)
    vorl_split ("${entry}" root path)
    get_filename_component (folder "${path}" DIRECTORY)
    while (folder)
        list (APPEND folders "${root}|${folder}")
        get_filename_component (folder "${folder}" DIRECTORY)
    endwhile()
endforeach()
list (REMOVE_DUPLICATES folders)
list (SORT folders)
list (LENGTH folders folder_count)
if (folder_count GREATER 29)
    message (FATAL_ERROR "The installer records at most 29 folders, not ${folder_count}")
endif()

set (make "!macro VORL_MAKE_FOLDERS\n")
set (remove)
set (bit 4)
foreach (entry IN LISTS folders)
    vorl_split ("${entry}" root folder)
    vorl_nsis_path (name "${root}" "${folder}")
    string (APPEND make "    !insertmacro VORL_MAKE_FOLDER \"${name}\" ${bit}\n")
    # Deepest first: each folder goes before its parents, which sort before it.
    set (remove "    !insertmacro VORL_REMOVE_FOLDER \"${name}\" ${bit}\n${remove}")
    math (EXPR bit "${bit} * 2")
endforeach()
string (APPEND make "!macroend\n")
set (remove "!macro VORL_REMOVE_FOLDERS\n${remove}!macroend\n")

set (install "!macro VORL_INSTALL_FILES\n")
set (uninstall "!macro VORL_UNINSTALL_FILES\n")
set (current_folder "-")
foreach (entry IN LISTS entries)
    vorl_split ("${entry}" root path)
    get_filename_component (folder "${path}" DIRECTORY)
    if (NOT "${root}|${folder}" STREQUAL current_folder)
        set (current_folder "${root}|${folder}")
        if (folder)
            vorl_nsis_path (name "${root}" "${folder}")
            string (APPEND install "    SetOutPath \"${name}\"\n")
        else()
            string (APPEND install "    SetOutPath \"${root}\"\n")
        endif()
    endif()
    vorl_nsis_path (name "${root}" "${path}")
    if (root STREQUAL "$INSTDIR")
        string (REPLACE "$" "$$" source "${staged}/${docdir}/${path}")
    else()
        string (REPLACE "$" "$$" source "${staged}/${path}")
    endif()
    string (APPEND install "    File \"${source}\"\n")
    string (APPEND uninstall "    Delete \"${name}\"\n")
endforeach()
string (APPEND install "    SetOutPath \"$INSTDIR\"\n!macroend\n")
string (APPEND uninstall "!macroend\n")

file (WRITE "${list_file}"
      "; The installed documents, made by packaging/NSISFileList.cmake from the staged files.\n\n"
      "${make}\n${install}\n${uninstall}\n${remove}")
