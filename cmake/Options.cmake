# What gets built besides the plug-in. Each part is on by default where what it needs is found, so
# a configure that finds nothing but a compiler, CMake, JUCE and expat still builds the plug-in;
# switching a part on explicitly makes a missing dependency an error.
#
# - VORL_BUILD_TOOLS: the vorl command-line host, which the host-level tests and the editor
#   benchmark use too. Needs a desktop it knows: X11 on Linux, or Windows.
# - VORL_BUILD_TESTS: the test programs. Needs GoogleTest, installed or as a source tree
#   (VORL_GTEST_SOURCE_DIR, Debian's googletest package by default), built with this compiler.
# - VORL_BUILD_BENCH: the benchmarks. Needs Google Benchmark and the tools.

if (WIN32)
    set (vorl_tools_default ON)
elseif (APPLE)
    set (vorl_tools_default OFF)
else()
    find_package (X11 QUIET)
    set (vorl_tools_default ${X11_FOUND})
endif()
option (VORL_BUILD_TOOLS "Build the vorl command-line host (X11 on Linux, or Windows)" ${vorl_tools_default})

set (VORL_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "A GoogleTest source tree, used where no installed GoogleTest fits")

# An installed GoogleTest is built against the system's C++ library; a build with another (clang
# with libc++) or for another system (a cross build) compiles GoogleTest from source instead.
set (vorl_gtest_from_source OFF)
if (CMAKE_CROSSCOMPILING OR CMAKE_CXX_FLAGS MATCHES "-stdlib=libc\\+\\+")
    set (vorl_gtest_from_source ON)
else()
    find_package (GTest QUIET)
endif()

if (GTest_FOUND OR (vorl_gtest_from_source AND EXISTS "${VORL_GTEST_SOURCE_DIR}/CMakeLists.txt"))
    set (vorl_tests_default ON)
else()
    set (vorl_tests_default OFF)
endif()
option (VORL_BUILD_TESTS "Build the test programs (needs GoogleTest)" ${vorl_tests_default})

find_package (benchmark QUIET)
if (benchmark_FOUND AND VORL_BUILD_TOOLS AND NOT CMAKE_CROSSCOMPILING)
    set (vorl_bench_default ON)
else()
    set (vorl_bench_default OFF)
endif()
option (VORL_BUILD_BENCH "Build the benchmarks (needs Google Benchmark and the tools)" ${vorl_bench_default})

if (VORL_BUILD_BENCH AND NOT VORL_BUILD_TOOLS)
    message (FATAL_ERROR "VORL_BUILD_BENCH needs VORL_BUILD_TOOLS (the editor benchmark hosts the bundle)")
endif()

# GoogleTest as targets GTest::gtest and GTest::gtest_main, whichever way it comes.
macro (vorl_find_gtest)
    if (vorl_gtest_from_source)
        if (NOT EXISTS "${VORL_GTEST_SOURCE_DIR}/CMakeLists.txt")
            message (FATAL_ERROR "VORL_BUILD_TESTS needs a GoogleTest source tree for this build; none at VORL_GTEST_SOURCE_DIR (${VORL_GTEST_SOURCE_DIR})")
        endif()
        set (INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set (BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        set (gtest_force_shared_crt ON CACHE BOOL "" FORCE)
        if (CMAKE_VERSION VERSION_GREATER_EQUAL 3.25)
            add_subdirectory ("${VORL_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
        else()
            add_subdirectory ("${VORL_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
        endif()
        # GoogleTest 1.11 and newer name them so itself.
        if (NOT TARGET GTest::gtest)
            add_library (GTest::gtest ALIAS gtest)
            add_library (GTest::gtest_main ALIAS gtest_main)
        endif()
    else()
        find_package (GTest REQUIRED)
    endif()
endmacro()

# - VORL_PORTABLE_BUNDLE: a Linux bundle that loads on any mainstream distribution of the last
#   years: the C++ runtime and expat linked into the module (the version script hides them), so it
#   needs nothing but glibc, FreeType and fontconfig. The packages are built so.
option (VORL_PORTABLE_BUNDLE "Link the C++ runtime and expat into the Linux module" OFF)

# Where `cmake --install` puts things under its prefix. Linux hosts scan PREFIX/lib/vst3 (/usr and
# /usr/local); on Windows, with the prefix C:/Program Files/Common Files, VST3/ is where hosts look.
set (CMAKE_INSTALL_DOCDIR "share/doc/vantrel-vorl" CACHE PATH "Documentation (DATAROOTDIR/doc/vantrel-vorl)")
include (GNUInstallDirs)
set (VORL_PRODUCT_NAME "Vantrel Vorl")
set (VORL_BUNDLE_NAME "${VORL_PRODUCT_NAME}.vst3")
if (WIN32)
    set (vorl_vst3dir_default "VST3")
else()
    set (vorl_vst3dir_default "lib/vst3")
endif()
set (VORL_INSTALL_VST3DIR "${vorl_vst3dir_default}" CACHE STRING "Folder under the prefix that receives the VST 3 module")
# Presets: hosts look in a folder per vendor and plug-in under the VST 3 preset folders; on Linux
# PREFIX/share/vst3/presets (/usr/share/vst3/presets for the Debian package), on Windows the
# all-users "VST3 Presets" folder, which the installer puts in ProgramData.
set (VORL_PRESET_SUBFOLDER "Vantrel/${VORL_PRODUCT_NAME}")
if (WIN32)
    set (vorl_presetdir_default "VST3 Presets")
else()
    set (vorl_presetdir_default "${CMAKE_INSTALL_DATADIR}/vst3/presets")
endif()
set (VORL_INSTALL_PRESETDIR "${vorl_presetdir_default}" CACHE STRING "Folder under the prefix that receives the VST 3 preset folders")
# The factory bank: made in the build tree from resources/presets/factory.txt by the built plug-in
# (tools/presets); a build that cannot run what it builds (Windows from Linux) installs the bank a
# Linux build made, from this folder. It may hold presets of the user's own: the maker replaces
# and removes only the files it made (listed in the folder's .vorl-factory-presets).
if (CMAKE_CROSSCOMPILING)
    set (vorl_factory_presets_default "")
else()
    set (vorl_factory_presets_default "${CMAKE_BINARY_DIR}/presets")
endif()
set (VORL_FACTORY_PRESETS "${vorl_factory_presets_default}" CACHE PATH "Folder of the factory .vstpreset files to install")
