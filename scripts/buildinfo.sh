#!/usr/bin/env bash
# Prints what a release was made with: the commit and build time, the system, every tool by its
# Debian package version and its own word, and every third-party input by exact version and
# checksum. Run by scripts/package.sh. Usage: buildinfo.sh VERSION LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
# Nothing in it depends on where or when it is run, so two builds of one commit on machines
# with the same packages write the same file.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/pinned.sh

version=$1
linux_build=$2
windows_build=${3:-}

# The first line a tool prints of its own version.
first_line() { "$@" 2>&1 | head -n 1 || true; }
# A macro's value in a header of the unpacked JUCE 8 tree.
juce_header_value() {
    local file=$1 macro=$2
    sed -n "s/^#define[[:space:]]*${macro}[[:space:]][[:space:]]*\"\\{0,1\\}\\([^\"]*\\)\"\\{0,1\\}.*/\\1/p" "$file" | head -n 1
}

echo "Vantrel Vorl $version"
echo "commit            $(git rev-parse HEAD)"
echo "SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH"
(. /etc/os-release && echo "system            $PRETTY_NAME, $(dpkg --print-architecture)")
echo
echo "Tools (Debian package, version):"
for package in gcc-12 g++-12 libc6-dev binutils cmake make g++-mingw-w64-x86-64-posix gcc-mingw-w64-base \
               mingw-w64-common binutils-mingw-w64-x86-64 libz-mingw-w64-dev juce-modules-source juce-tools \
               libfreetype-dev libfontconfig-dev libx11-dev nsis dpkg-dev fakeroot lintian xz-utils gzip; do
    printf '  %-28s %s\n' "$package" "$(dpkg-query -W -f='${Version}' "$package" 2> /dev/null || echo "not installed")"
done
echo
echo "Tools (their own word):"
echo "  $(first_line gcc --version)"
echo "  $(first_line x86_64-w64-mingw32-g++-posix --version)"
echo "  $(first_line cmake --version)"
echo "  makensis $(first_line makensis -VERSION)"
echo "  $(first_line dpkg-deb --version)"
echo
echo "Third-party inputs (packaging/sources.lock: kind, name, version, sha256):"
awk '$1 !~ /^#/ && NF == 4 { printf "  %-8s %-20s %-18s %s\n", $1, $2, $3, $4 }' packaging/sources.lock
echo
juce=$(find "$linux_build" -maxdepth 1 -type d -name 'JUCE-*' -print -quit)
if [ -n "$juce" ]; then
    modules=$juce/modules
    echo "Compiled in from JUCE $(basename "$juce" | sed 's/^JUCE-//') (Linux):"
    echo "  zlib      $(juce_header_value "$modules/juce_core/zip/zlib/zlib.h" ZLIB_VERSION)"
    echo "  libpng    $(juce_header_value "$modules/juce_graphics/image_formats/pnglib/png.h" PNG_LIBPNG_VER_STRING)"
    echo "  libjpeg   $(juce_header_value "$modules/juce_graphics/image_formats/jpglib/jversion.h" JVERSION)"
    echo "  HarfBuzz  $(juce_header_value "$modules/juce_graphics/fonts/harfbuzz/hb-version.h" HB_VERSION_STRING)"
fi
# Our changes to the framework (cmake/juce-patches/, applied by cmake/JucePatches.cmake), as each build tree's
# copy of it lists those applied to it: in the order applied, each with its sha256.
echo
echo "JUCE patches (cmake/juce-patches/, in the order applied):"
patched=0
for tree in "$linux_build"/JUCE-* ${windows_build:+"$windows_build"/JUCE-*}; do
    [ -s "$tree/.vorl-patches" ] || continue
    awk '{ printf "  %-72s %s\n", $2, $1 }' "$tree/.vorl-patches"
    patched=1
done
[ $patched -eq 1 ] || echo "  none"
