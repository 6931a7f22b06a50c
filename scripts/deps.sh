#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Run by install.sh and test.sh; safe to run on its own. `deps.sh windows` adds what the Windows
# cross build and its tests under Wine need, `deps.sh libcxx` clang with libc++, `deps.sh package`
# the packaging tools.
set -euo pipefail

VORL_PACKAGES=(
    build-essential cmake pkg-config
    juce-modules-source juce-tools          # JUCE 7.0.5 with its CMake package and juceaide
    libexpat1-dev                           # the XML parser that reads saved states
    libgtest-dev googletest libbenchmark-dev
    fonts-dejavu-core                       # a default sans-serif face (tooltips)
    libx11-dev xvfb xdotool imagemagick     # real-window editor tests
    x11-xserver-utils                       # xrdb: a desktop scale for those tests
    openbox x11-utils                       # a window manager and xwininfo/xprop for tests/window/real-host.sh
    valgrind heaptrack                      # bench/: instruction counts and heap use
    clang-format                            # scripts/check-format.sh (clang-format 14)
    locales                                 # a locale with a decimal comma (below)
    python3                                 # tests/windows/checks.py
    ccache                                  # every build tree compiles through it
)

# Extra groups, named on the command line.
for group in "$@"; do
    case "$group" in
        windows)
            VORL_PACKAGES+=(
                g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64 binutils-mingw-w64-x86-64
                libz-mingw-w64-dev      # zlib built for Windows
                dpkg-dev                # apt-get source: libpng, libjpeg-turbo and expat built for Windows
                wine wine64             # runs the Windows programs and checks
            ) ;;
        libcxx)
            VORL_PACKAGES+=(clang libc++-dev libc++abi-dev) ;;
        package)
            VORL_PACKAGES+=(
                dpkg-dev fakeroot file       # the Debian package: dpkg-deb, dpkg-shlibdeps
                lintian                      # its checks
                nsis                         # makensis: the Windows installer
                binutils                     # readelf, nm: what the Linux module needs
                devscripts                   # hardening-check: the protections in the binaries
                ardour                       # a host that loads a preset (tests/package/ardour-preset.sh)
                openbox x11-utils            # its window under a click-to-focus window manager; xwininfo, xprop
                                             # (tests/package/ardour-gui-keys.sh)
            ) ;;
        *)
            echo "deps.sh: unknown group '$group' (windows, libcxx, package)" >&2
            exit 2 ;;
    esac
done

missing=()
for pkg in "${VORL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi

# A locale whose numbers have a decimal comma, for the tests that saved states read alike in every
# locale (they skip where there is none).
if ! locale -a 2> /dev/null | grep -qix 'de_DE.utf8'; then
    echo "Generating the de_DE.UTF-8 locale"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
