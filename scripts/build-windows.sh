#!/usr/bin/env bash
# Cross-builds the plug-in for 64-bit Windows on Debian, with MinGW-w64 against Debian's JUCE 7.0.5
# modules (JUCE 8 no longer builds with MinGW), runtime linked statically. Leaves in the build tree
# (build-windows/, or VORL_WINDOWS_BUILD_DIR):
#   VST3/"Vantrel Vorl.vst3"      the module, a single file, as Windows hosts load it
#   VantrelVorl_artefacts/Release/VST3/"Vantrel Vorl.vst3"/
#                                 the same module in a VST 3 bundle folder, which hosts take too
#   tools/vorl/vorl.exe           the command-line host
#   tests/vorl_host_tests.exe     the host-level tests (run under Wine by scripts/test-windows.sh)
#   tools/vorl_windows_probe.exe  what Windows answers the editor (docs/platforms.md)
# The framework is Debian's, with our patches for its version (cmake/juce-patches/7.0.5/), in a
# copy the build makes of it (cmake/Juce.cmake, VORL_JUCE=debian); the installed package itself is
# left as it is.
# The libraries the framework and the state reader need that Debian ships for Linux only (libpng,
# libjpeg-turbo, expat) are built for Windows from Debian's own source packages; zlib comes built
# for Windows from Debian (libz-mingw-w64-dev) and GoogleTest from Debian's source (googletest).
# VORL_WINDOWS_TARGETS names other targets to build (the release's upgrade test needs only the
# module); VORL_VERSION builds as another version (-DVORL_VERSION); VORL_FACTORY_PRESETS names the
# folder of factory presets a Linux build made, which the Windows packages install.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh windows
source scripts/pinned.sh
# The framework and zlib come as Debian packages: exactly the pinned ones.
check_pinned_package juce-modules-source
check_pinned_package libz-mingw-w64-dev

build=${VORL_WINDOWS_BUILD_DIR:-build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
prefix=$build/deps
sources=$build/sources
jobs=$(nproc)

# One library built for Windows from a Debian source package and installed into $prefix, once per
# pinned version.
build_dependency() {
    local name=$1 package=$2 source=$3
    shift 3
    local stamp="$prefix/.built-$name-$(pinned_version "$package" | tr ':' '_')-$(echo "$*" | md5sum | cut -c1-8)"
    [ -e "$stamp" ] && return 0
    echo "build-windows: building $(basename "$source") for Windows"
    rm -rf "$build/deps-build/$name"
    cmake -S "$source" -B "$build/deps-build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DVORL_WINDOWS_PREFIX="$prefix" "-DCMAKE_C_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=1;CCACHE_SLOPPINESS=locale;ccache" "$@" > "$build/deps-build/$name.log" 2>&1 \
        && cmake --build "$build/deps-build/$name" -j"$jobs" >> "$build/deps-build/$name.log" 2>&1 \
        && cmake --install "$build/deps-build/$name" >> "$build/deps-build/$name.log" 2>&1 \
        || { echo "build-windows: building $name failed; see $build/deps-build/$name.log" >&2; tail -n 20 "$build/deps-build/$name.log" >&2; exit 1; }
    touch "$stamp"
}

mkdir -p "$prefix" "$build/deps-build"

png_source=$(bash scripts/debian-source.sh libpng1.6 "$sources")
build_dependency libpng libpng1.6 "$png_source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

jpeg_source=$(bash scripts/debian-source.sh libjpeg-turbo "$sources")
# Its version string names a build, the day of building unless given: the Debian version instead,
# so the module is the same bytes whenever it is built.
jpeg_build="debian-$(pinned_version libjpeg-turbo | sed 's/^[0-9]*://')"
build_dependency libjpeg libjpeg-turbo "$jpeg_source" -DBUILD="$jpeg_build" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
# JUCE's JPEG code asks for libjpeg's internal declarations too, which libjpeg-turbo does not install.
# Copied only when it differs: a newer copy would make every file that includes it compile again.
cmp -s "$jpeg_source/jpegint.h" "$prefix/include/jpegint.h" || cp "$jpeg_source/jpegint.h" "$prefix/include/"

# expat is built inside the plug-in's build, from Debian's source through the build's own override.
expat_source=$(bash scripts/expat-source.sh "$sources")

echo "build-windows: configuring $build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DVORL_WINDOWS_PREFIX="$prefix" -DVORL_JUCE=debian \
    -DFETCHCONTENT_SOURCE_DIR_EXPAT="$expat_source" \
    "-DVORL_WINDOWS_LICENCES=libpng=$png_source/LICENSE;libjpeg-turbo=$jpeg_source/LICENSE.md;libjpeg-IJG=$jpeg_source/README.ijg" \
    -DVORL_BUILD_TOOLS=ON -DVORL_BUILD_TESTS=ON -DVORL_BUILD_BENCH=OFF -DVORL_VERSION="${VORL_VERSION:-}" \
    ${VORL_FACTORY_PRESETS:+"-DVORL_FACTORY_PRESETS=$VORL_FACTORY_PRESETS"} > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log" >&2; exit 1; }
grep -E "^-- Using" "$build/configure.log" || true

read -r -a targets <<< "${VORL_WINDOWS_TARGETS:-VantrelVorl_VST3 vorl vorl_host_tests vorl_windows_probe}"
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

module="$build/VST3/Vantrel Vorl.vst3"
echo "build-windows: $module ($(stat -c %s "$module") bytes)"
