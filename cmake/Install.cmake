# What `cmake --install` puts under its prefix, and the packages CPack makes of it
# (scripts/package.sh drives them).
#
# Components:
#   plugin    the VST 3 module: on Linux the bundle folder in PREFIX/lib/vst3, on Windows the
#             single-file module in PREFIX/VST3
#   tool      the vorl command-line host in PREFIX/bin (Linux)
#   docs      README, the licence and the licences of what is linked in, in PREFIX/share/doc/...
#   presets   the factory presets: on Linux in PREFIX/share/vst3/presets/Vantrel/Vantrel Vorl, on
#             Windows in PREFIX/VST3 Presets/Vantrel/Vantrel Vorl (the installer: ProgramData)
#   portable  (not installed by default) the same module with README and licences for copying by
#             hand: on Linux the bundle folder alone with them inside it (Contents/Resources/doc),
#             to unpack into ~/.vst3; on Windows the module file beside them

include (cmake/Licences.cmake)

# Installing (and CPack) takes what was built and builds nothing: scripts/package.sh builds just
# the module and the tool, not every test program the tree holds.
set (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# Folders the install makes on its way are rwxr-xr-x whatever the umask (packages are the same
# bytes wherever they are made).
set (vorl_folder_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${vorl_folder_mode})

set (vorl_built_bundle "${CMAKE_BINARY_DIR}/VantrelVorl_artefacts/$<CONFIG>/VST3/${VORL_BUNDLE_NAME}")

if (WIN32)
    install (FILES "${VORL_WINDOWS_MODULE}" DESTINATION "${VORL_INSTALL_VST3DIR}" COMPONENT plugin)
    install (FILES "${VORL_WINDOWS_MODULE}" DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
    set (vorl_portable_docs .)
    set (vorl_module_in_bundle "")
else()
    # Modes set here, not taken from the build tree, whose folders follow the builder's umask.
    set (vorl_bundle_modes
         DIRECTORY_PERMISSIONS ${vorl_folder_mode}
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         PATTERN "*.so" PERMISSIONS ${vorl_folder_mode})
    install (DIRECTORY "${vorl_built_bundle}" DESTINATION "${VORL_INSTALL_VST3DIR}" COMPONENT plugin
             ${vorl_bundle_modes})
    install (DIRECTORY "${vorl_built_bundle}" DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL
             ${vorl_bundle_modes})
    set (vorl_portable_docs "${VORL_BUNDLE_NAME}/Contents/Resources/doc")
    get_filename_component (vorl_bundle_stem "${VORL_BUNDLE_NAME}" NAME_WE)
    set (vorl_module_in_bundle "/Contents/${JUCE_TARGET_ARCHITECTURE}-linux/${vorl_bundle_stem}.so")
    if (TARGET vorl)
        install (TARGETS vorl RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tool)
    endif()
endif()

# A stripped install (cmake --install --strip, and the packages) strips the module too, which
# install (FILES) and install (DIRECTORY) leave as built.
foreach (vorl_destination IN ITEMS "${VORL_INSTALL_VST3DIR}" .)
    set (vorl_component plugin)
    set (vorl_exclude)
    if (vorl_destination STREQUAL ".")
        set (vorl_component portable)
        set (vorl_exclude EXCLUDE_FROM_ALL)
    endif()
    install (CODE "
        if (CMAKE_INSTALL_DO_STRIP)
            set (module \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${vorl_destination}/${VORL_BUNDLE_NAME}${vorl_module_in_bundle}\")
            execute_process (COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${module}\" RESULT_VARIABLE result)
            if (NOT result EQUAL 0)
                message (FATAL_ERROR \"Could not strip \${module}\")
            endif()
        endif()" COMPONENT ${vorl_component} ${vorl_exclude})
endforeach()

# The factory presets, where hosts look (component presets), removed with the package; the archives
# hold them too, laid out as the user's own preset folder is: beside the bundle in the Linux one
# (unpacked into ~/.vst3 they land in ~/.vst3/presets/Vantrel/Vantrel Vorl), in a "VST3 Presets"
# folder in the Windows one (for the user's Documents).
# Only the *.vstpreset files: the folder also holds the maker's list of them
# (.vorl-factory-presets), and it may be a folder with presets of the user's own.
set (vorl_preset_modes FILES_MATCHING PATTERN "*.vstpreset" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if (WIN32)
    set (vorl_portable_presets "VST3 Presets/${VORL_PRESET_SUBFOLDER}")
else()
    set (vorl_portable_presets "presets/${VORL_PRESET_SUBFOLDER}")
endif()
if (VORL_FACTORY_PRESETS STREQUAL "")
    message (WARNING "No factory presets to install (set VORL_FACTORY_PRESETS to a folder a native build made)")
else()
    install (DIRECTORY "${VORL_FACTORY_PRESETS}/" DESTINATION "${VORL_INSTALL_PRESETDIR}/${VORL_PRESET_SUBFOLDER}"
             COMPONENT presets ${vorl_preset_modes})
    install (DIRECTORY "${VORL_FACTORY_PRESETS}/" DESTINATION "${vorl_portable_presets}" COMPONENT portable EXCLUDE_FROM_ALL
             ${vorl_preset_modes})
endif()

# The README with the documents it links to, beside it as in the source tree.
set (vorl_docs_pattern FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install (FILES README.md LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT docs)
install (DIRECTORY docs/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs" COMPONENT docs ${vorl_docs_pattern})
install (DIRECTORY "${VORL_LICENCES_DIR}/" DESTINATION "${CMAKE_INSTALL_DOCDIR}/licenses" COMPONENT docs)
install (FILES README.md LICENSE DESTINATION "${vorl_portable_docs}" COMPONENT portable EXCLUDE_FROM_ALL)
install (DIRECTORY docs/ DESTINATION "${vorl_portable_docs}/docs" COMPONENT portable EXCLUDE_FROM_ALL ${vorl_docs_pattern})
# The archives hold the module alone: their licences are the module's (cmake/Licences.cmake).
install (DIRECTORY "${VORL_MODULE_LICENCES_DIR}/" DESTINATION "${vorl_portable_docs}/licenses" COMPONENT portable
         EXCLUDE_FROM_ALL)

# ---------------------------------------------------------------------------------------------
# CPack. The generators and what each takes are chosen per generator in
# packaging/CPackProjectConfig.cmake.in; scripts/package.sh runs them.
set (CPACK_PACKAGE_NAME "vantrel-vorl")
set (CPACK_PACKAGE_VENDOR "Vantrel")
set (CPACK_PACKAGE_CONTACT "Vantrel <support@vantrel.audio>")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tuned feedback comb filter effect (VST 3)")
set (CPACK_PACKAGE_DESCRIPTION "Vantrel Vorl is a stereo VST 3 effect: a bank of feedback comb filters
tuned to a root note and a chord, swept by a sine LFO with a stereo offset,
with damping, saturation, dry/wet and output gain. The package holds the
plug-in for every Linux VST 3 host and vorl, a command-line host that
shows, renders through and pictures it.")
set (CPACK_PACKAGE_HOMEPAGE_URL "https://vantrel.audio")
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set (CPACK_STRIP_FILES TRUE)
set (CPACK_THREADS 1)
set (CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set (CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake")
configure_file ("${PROJECT_SOURCE_DIR}/packaging/CPackProjectConfig.cmake.in" "${CPACK_PROJECT_CONFIG_FILE}" @ONLY)

if (WIN32)
    set (CPACK_GENERATOR "NSIS;ZIP")
    set (CPACK_SYSTEM_NAME "win64")
else()
    set (CPACK_GENERATOR "DEB;TGZ")
    set (CPACK_SYSTEM_NAME "linux-x86_64")
endif()

# Windows installer: CPack's NSIS generator with the script packaging/NSIS.template.in, which
# puts the module where hosts look rather than under one install folder. It finds the staged
# module and documents through the two paths below (the documents listed for it by
# packaging/NSISFileList.cmake), its icon and pictures in packaging/windows/
# (tools/art/make-installer-pictures.sh).
set (CPACK_NSIS_EXECUTABLE makensis)
set (CPACK_NSIS_PACKAGE_NAME "${VORL_PRODUCT_NAME}")
set (CPACK_VORL_NSIS_MODULE "${VORL_INSTALL_VST3DIR}/${VORL_BUNDLE_NAME}")
set (CPACK_VORL_NSIS_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
set (CPACK_VORL_NSIS_PRESETDIR "${VORL_INSTALL_PRESETDIR}")
set (CPACK_VORL_NSIS_PICTURES "${PROJECT_SOURCE_DIR}/packaging/windows")
list (APPEND CMAKE_MODULE_PATH "${PROJECT_SOURCE_DIR}/packaging")

# Debian package: one package of the default components, its dependencies worked out by
# dpkg-shlibdeps from what the binaries need.
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set (CPACK_DEBIAN_COMPRESSION_TYPE xz)

# The Debian package's changelog and machine-readable copyright file (component debian, which
# only the Debian package takes). The changelog is compressed without a name or time in its header.
if (NOT WIN32)
    set (vorl_debian_dir "${CMAKE_BINARY_DIR}/debian")
    vorl_build_timestamp (VORL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000")
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in" "${vorl_debian_dir}/changelog" @ONLY)
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in" "${vorl_debian_dir}/copyright" @ONLY)
    execute_process (COMMAND gzip -9nc "${vorl_debian_dir}/changelog"
                     OUTPUT_FILE "${vorl_debian_dir}/changelog.gz" RESULT_VARIABLE vorl_gzip_result)
    if (NOT vorl_gzip_result EQUAL 0)
        message (FATAL_ERROR "gzip failed on the Debian changelog")
    endif()
    install (FILES "${vorl_debian_dir}/changelog.gz" "${vorl_debian_dir}/copyright"
             DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT debian EXCLUDE_FROM_ALL)
    install (FILES "${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides" RENAME vantrel-vorl
             DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" COMPONENT debian EXCLUDE_FROM_ALL)
    if (TARGET vorl)
        execute_process (COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/packaging/vorl.1"
                         OUTPUT_FILE "${vorl_debian_dir}/vorl.1.gz" RESULT_VARIABLE vorl_gzip_result)
        if (NOT vorl_gzip_result EQUAL 0)
            message (FATAL_ERROR "gzip failed on the manual page")
        endif()
        install (FILES "${vorl_debian_dir}/vorl.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT tool)
    endif()
endif()

include (CPack)
