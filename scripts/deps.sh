#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by install.sh and test.sh; safe to run on its own.
set -euo pipefail

VORL_PACKAGES=(
    build-essential cmake pkg-config
    juce-modules-source juce-tools          # JUCE 7.0.5 with its CMake package and juceaide
    libexpat1-dev                           # the XML parser that reads saved states
    libgtest-dev googletest libbenchmark-dev
    fonts-dejavu-core                       # a default sans-serif face (tooltips)
    libx11-dev xvfb xdotool imagemagick     # real-window editor tests
    x11-xserver-utils                       # xrdb: a desktop scale for those tests
    valgrind heaptrack                      # bench/: instruction counts and heap use
    clang-format                            # scripts/check-format.sh (clang-format 14)
)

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
