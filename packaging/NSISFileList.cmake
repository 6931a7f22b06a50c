# Run by CPack for the Windows installer once it has staged the files (CPACK_PRE_BUILD_SCRIPTS, set
# in CPackProjectConfig.cmake.in): writes files.nsh into CPack's folder for the installer, which
# NSIS.template.in includes. The staged documents are its one list of what goes into the install
# folder, so what the installer writes and what the uninstaller removes cannot differ:
#
#   VORL_MAKE_FOLDERS      each folder the documents go into, parents first, through the template's
#                          VORL_MAKE_FOLDER with a bit of its own (4, 8, 16, ...)
#   VORL_INSTALL_FILES     SetOutPath and File for each document
#   VORL_UNINSTALL_FILES   Delete for each document
#   VORL_REMOVE_FOLDERS    those folders, deepest first, through VORL_REMOVE_FOLDER with their bits
#
# Bits 1 and 2 are the template's own (the install folder's parent and the install folder). The
# module, the one file staged outside the documents folder, is placed by the template itself; any
# other staged file is an error, since the installer would not know where it goes. Lines are in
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

set (documents)
foreach (file IN LISTS staged_files)
    if (file STREQUAL CPACK_VORL_NSIS_MODULE)
        continue()
    endif()
    string (FIND "${file}" "${docdir}/" at)
    if (NOT at EQUAL 0)
        message (FATAL_ERROR "The installer has no place for the staged file ${file}")
    endif()
    if (file MATCHES "[\"`]")
        message (FATAL_ERROR "The installer cannot name the staged file ${file}")
    endif()
    string (LENGTH "${docdir}/" skip)
    string (SUBSTRING "${file}" ${skip} -1 relative)
    list (APPEND documents "${relative}")
endforeach()
list (FIND staged_files "${CPACK_VORL_NSIS_MODULE}" module_at)
if (module_at LESS 0)
    message (FATAL_ERROR "The module ${CPACK_VORL_NSIS_MODULE} is not staged")
endif()

# A path as NSIS reads it: backslashes under $INSTDIR, and $ written $$.
function (vorl_nsis_path out path)
    string (REPLACE "$" "$$" path "${path}")
    string (REPLACE "/" "\\" path "${path}")
    set (${out} "${path}" PARENT_SCOPE)
endfunction()

# The folders under the install folder that hold documents, each with its parents.
set (folders)
foreach (document IN LISTS documents)
    get_filename_component (folder "${document}" DIRECTORY)
    while (folder)
        list (APPEND folders "${folder}")
        get_filename_component (folder "${folder}" DIRECTORY)
    endwhile()
endforeach()
list (REMOVE_DUPLICATES folders)
list (SORT folders)
list (LENGTH folders folder_count)
if (folder_count GREATER 29)
    message (FATAL_ERROR "The installer records at most 29 folders of documents, not ${folder_count}")
endif()

set (make "!macro VORL_MAKE_FOLDERS\n")
set (remove)
set (bit 4)
foreach (folder IN LISTS folders)
    vorl_nsis_path (name "${folder}")
    string (APPEND make "    !insertmacro VORL_MAKE_FOLDER \"$INSTDIR\\${name}\" ${bit}\n")
    # Deepest first: each folder goes before its parents, which sort before it.
    set (remove "    !insertmacro VORL_REMOVE_FOLDER \"$INSTDIR\\${name}\" ${bit}\n${remove}")
    math (EXPR bit "${bit} * 2")
endforeach()
string (APPEND make "!macroend\n")
set (remove "!macro VORL_REMOVE_FOLDERS\n${remove}!macroend\n")

set (install "!macro VORL_INSTALL_FILES\n")
set (uninstall "!macro VORL_UNINSTALL_FILES\n")
set (current_folder "-")
foreach (document IN LISTS documents)
    get_filename_component (folder "${document}" DIRECTORY)
    if (NOT folder STREQUAL current_folder)
        set (current_folder "${folder}")
        if (folder)
            vorl_nsis_path (name "${folder}")
            string (APPEND install "    SetOutPath \"$INSTDIR\\${name}\"\n")
        else()
            string (APPEND install "    SetOutPath \"$INSTDIR\"\n")
        endif()
    endif()
    vorl_nsis_path (name "${document}")
    string (REPLACE "$" "$$" source "${staged}/${docdir}/${document}")
    string (APPEND install "    File \"${source}\"\n")
    string (APPEND uninstall "    Delete \"$INSTDIR\\${name}\"\n")
endforeach()
string (APPEND install "    SetOutPath \"$INSTDIR\"\n!macroend\n")
string (APPEND uninstall "!macroend\n")

file (WRITE "${list_file}"
      "; The installed documents, made by packaging/NSISFileList.cmake from the staged files.\n\n"
      "${make}\n${install}\n${uninstall}\n${remove}")
