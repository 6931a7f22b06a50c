# Cross-compiles for 64-bit Windows from Linux with MinGW-w64 (GCC, posix threads), as
# scripts/build-windows.sh does. The C and C++ runtimes and winpthread are linked statically, so the
# module and the programs need nothing but Windows' own DLLs.
#
# VORL_WINDOWS_PREFIX (optional, also read from the environment) names a folder holding libraries
# built for Windows (include/, lib/); it is searched beside the MinGW-w64 sysroot.

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR AMD64)

set (VORL_MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${VORL_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${VORL_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER ${VORL_MINGW_TRIPLE}-windres)

if (NOT VORL_WINDOWS_PREFIX AND DEFINED ENV{VORL_WINDOWS_PREFIX})
    set (VORL_WINDOWS_PREFIX "$ENV{VORL_WINDOWS_PREFIX}")
endif()
# Passed on to the try_compile projects CMake makes while it checks the compilers.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORL_WINDOWS_PREFIX)

set (CMAKE_FIND_ROOT_PATH /usr/${VORL_MINGW_TRIPLE} ${VORL_WINDOWS_PREFIX})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static libraries first where both kinds exist (zlib comes as libz.a and libz.dll.a).
set (CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)

foreach (kind EXE SHARED MODULE)
    set (CMAKE_${kind}_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endforeach()

