# The VST 3 module's exports and its platform form, per toolchain.
#
# Sets VORL_BUNDLE_PATH: where the finished module lands (the tools and tests default to it).

if (CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    # Hidden visibility does not reach template instantiations from the C++ library, nor the binary
    # resources' symbols; the version script keeps everything but the three entry points local.
    set (VORL_EXPORTS_MAP ${PROJECT_SOURCE_DIR}/plugin/vst3-exports.map)
    target_link_options (VantrelVorl_VST3 PRIVATE "LINKER:--version-script=${VORL_EXPORTS_MAP}")
    set_property (TARGET VantrelVorl_VST3 APPEND PROPERTY LINK_DEPENDS ${VORL_EXPORTS_MAP})
    if (VORL_PORTABLE_BUNDLE)
        # The C++ runtime inside the module, hidden by the same script: no libstdc++ or libgcc_s of
        # a particular release needed where it is loaded.
        target_link_options (VantrelVorl_VST3 PRIVATE -static-libstdc++ -static-libgcc)
        target_sources (VantrelVorl_VST3 PRIVATE ${PROJECT_SOURCE_DIR}/plugin/PortableRuntime.cpp)
    endif()
elseif (APPLE)
    # The same for Mach-O: the bundle's entry points and nothing else.
    set (VORL_EXPORTS_LIST ${PROJECT_SOURCE_DIR}/plugin/vst3-exports-apple.txt)
    target_link_options (VantrelVorl_VST3 PRIVATE "LINKER:-exported_symbols_list,${VORL_EXPORTS_LIST}")
    set_property (TARGET VantrelVorl_VST3 APPEND PROPERTY LINK_DEPENDS ${VORL_EXPORTS_LIST})
endif()
# On Windows a DLL exports what is marked for export and nothing else: the framework marks
# GetPluginFactory, InitDll and ExitDll (MSVC and MinGW-w64 alike).

set (VORL_BUNDLE_PATH "$<GENEX_EVAL:$<TARGET_PROPERTY:VantrelVorl_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")

if (WIN32)
    # The version resource (company, description, product and version from the plug-in's build
    # settings), written by the framework's own generator. JUCE 8 adds it to every plug-in; 7.0.5
    # adds it to applications only.
    if (JUCE_VERSION VERSION_LESS 8)
        enable_language (RC)
        get_target_property (vorl_generated_dir VantrelVorl JUCE_GENERATED_SOURCES_DIRECTORY)
        set (vorl_resource_file "${vorl_generated_dir}/VantrelVorl_VST3_resources.rc")
        add_custom_command (OUTPUT "${vorl_resource_file}"
                            COMMAND juce::juceaide rcfile "$<TARGET_PROPERTY:VantrelVorl,JUCE_INFO_FILE>" "${vorl_resource_file}"
                            DEPENDS "$<TARGET_PROPERTY:VantrelVorl,JUCE_INFO_FILE>"
                            VERBATIM)
        target_sources (VantrelVorl_VST3 PRIVATE "${vorl_resource_file}")
    endif()

    # A 64-bit Windows VST 3 module is a single file, "Vantrel Vorl.vst3", that hosts find in
    # C:\Program Files\Common Files\VST3. The framework's build leaves it inside a bundle folder
    # (Contents/x86_64-win/), which hosts take as well; the single file is copied into a folder of
    # its own, VST3/ in the build tree, and it is what the tools and tests load.
    set (VORL_WINDOWS_MODULE "${CMAKE_BINARY_DIR}/VST3/${VORL_BUNDLE_NAME}")
    add_custom_command (TARGET VantrelVorl_VST3 POST_BUILD
                        COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:VantrelVorl_VST3>" "${VORL_WINDOWS_MODULE}"
                        VERBATIM)
    set (VORL_BUNDLE_PATH "${VORL_WINDOWS_MODULE}")
endif()
