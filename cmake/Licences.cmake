# The licences of everything linked into what is installed, gathered from the sources actually
# built into VORL_LICENCES_DIR (licenses/ in the build tree), one file each. A missing text is an
# error: a package must not ship without it.

set (VORL_LICENCES_DIR "${CMAKE_BINARY_DIR}/licenses")
file (REMOVE_RECURSE "${VORL_LICENCES_DIR}")
file (MAKE_DIRECTORY "${VORL_LICENCES_DIR}")

function (vorl_licence name file)
    if (NOT EXISTS "${file}")
        message (FATAL_ERROR "The licence of ${name} is not where it was expected: ${file}")
    endif()
    configure_file ("${file}" "${VORL_LICENCES_DIR}/${name}.txt" COPYONLY)
endfunction()

vorl_licence (fonts-ChakraPetch-OFL "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-ChakraPetch.txt")
vorl_licence (fonts-VT323-OFL "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-VT323.txt")

get_filename_component (vorl_juce_root "${JUCE_MODULES_DIR}" DIRECTORY)
if (JUCE_VERSION VERSION_GREATER_EQUAL 8)
    # JUCE's own tree, with the libraries it compiles in.
    set (vorl_vst3_sdk "${JUCE_MODULES_DIR}/juce_audio_processors_headless/format_types/VST3_SDK")
    vorl_licence (JUCE "${vorl_juce_root}/LICENSE.md")
    vorl_licence (VST3-SDK "${vorl_vst3_sdk}/LICENSE.txt")
    vorl_licence (zlib "${JUCE_MODULES_DIR}/juce_core/zip/zlib/LICENSE")
    vorl_licence (libpng "${JUCE_MODULES_DIR}/juce_graphics/image_formats/pnglib/LICENSE")
    vorl_licence (libjpeg "${JUCE_MODULES_DIR}/juce_graphics/image_formats/jpglib/README")
    vorl_licence (harfbuzz "${JUCE_MODULES_DIR}/juce_graphics/fonts/harfbuzz/COPYING")
    vorl_licence (SheenBidi "${JUCE_MODULES_DIR}/juce_graphics/unicode/sheenbidi/LICENSE")
    if (VORL_BUILD_TOOLS)
        # The vorl tool reads FLAC and Ogg Vorbis files with the framework's copies.
        vorl_licence (FLAC "${JUCE_MODULES_DIR}/juce_audio_formats/codecs/flac/Flac Licence.txt")
        vorl_licence (OggVorbis "${JUCE_MODULES_DIR}/juce_audio_formats/codecs/oggvorbis/Ogg Vorbis Licence.txt")
    endif()
else()
    # Debian's JUCE: its copyright file covers the framework and what it bundles.
    vorl_licence (JUCE "/usr/share/doc/juce-modules-source/copyright")
    vorl_licence (VST3-SDK "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK/LICENSE.txt")
endif()

if (VORL_EXPAT_SOURCE_DIR)
    vorl_licence (expat "${VORL_EXPAT_SOURCE_DIR}/COPYING")
endif()

if (MINGW)
    # The image libraries built for Windows from Debian's sources, zlib and the MinGW-w64 runtime
    # (C++ runtime, winpthreads, CRT startup) linked statically.
    foreach (entry IN LISTS VORL_WINDOWS_LICENCES)
        string (REPLACE "=" ";" entry "${entry}")
        list (GET entry 0 name)
        list (GET entry 1 file)
        vorl_licence ("${name}" "${file}")
    endforeach()
    vorl_licence (zlib "/usr/share/doc/libz-mingw-w64-dev/copyright")
    vorl_licence (GCC-runtime "/usr/share/doc/gcc-mingw-w64-base/copyright")
    vorl_licence (mingw-w64-runtime "/usr/share/doc/mingw-w64-common/copyright")
elseif (VORL_PORTABLE_BUNDLE)
    # libstdc++ and libgcc: GPL-3 with the GCC Runtime Library Exception.
    string (REGEX MATCH "^[0-9]+" vorl_gcc_major "${CMAKE_CXX_COMPILER_VERSION}")
    vorl_licence (GCC-runtime "/usr/share/doc/gcc-${vorl_gcc_major}-base/copyright")
endif()
