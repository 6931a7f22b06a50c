#!/usr/bin/env bash
# Builds the plug-in's library and the unit and signal-processing tests with clang and libc++, and
# runs those tests. libc++ is the C++ library of every Apple toolchain and lacks parts of the
# standard that libstdc++ has (floating-point std::from_chars before release 20); this catches
# code that only builds or only works with libstdc++ on Linux. GoogleTest is compiled from its
# source tree with the same library (cmake/Options.cmake).
# Usage: bash scripts/test-libcxx.sh   Build tree: build-libcxx (VORL_LIBCXX_BUILD_DIR). It compiles
# on every core unless VORL_LIBCXX_JOBS says how many (CI runs it on one, beside the fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh libcxx

build_dir=${VORL_LIBCXX_BUILD_DIR:-build-libcxx}
mkdir -p "$build_dir"

echo "== $(clang++ --version | head -n 1), libc++ $(echo '#include <version>' | clang++ -stdlib=libc++ -x c++ -E -dM - | sed -n 's/^#define _LIBCPP_VERSION //p')"

# CC and CXX choose the compiler when the tree is configured first; libc++ brings libc++abi along
# (Debian's libc++.so links it), so -stdlib=libc++ is all the linker needs.
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
    -DCMAKE_SHARED_LINKER_FLAGS=-stdlib=libc++ -DCMAKE_MODULE_LINKER_FLAGS=-stdlib=libc++ \
    -DVORL_JUCE=debian -DVORL_BUILD_TOOLS=OFF -DVORL_BUILD_BENCH=OFF -DVORL_BUILD_TESTS=ON > "$build_dir/configure.log" 2>&1 \
    || { tail -n 30 "$build_dir/configure.log"; exit 1; }
if ! grep -q '^CMAKE_CXX_COMPILER:FILEPATH=.*clang++' "$build_dir/CMakeCache.txt"; then
    echo "test-libcxx: $build_dir was configured with another compiler; remove it and run again" >&2
    exit 2
fi

cmake --build "$build_dir" --target VantrelVorl vorl_unit_tests vorl_dsp_tests -j"${VORL_LIBCXX_JOBS:-$(nproc)}" > "$build_dir/build.log" 2>&1 \
    || { grep -E "error" "$build_dir/build.log" | head -n 30; tail -n 20 "$build_dir/build.log"; exit 1; }

status=0
for program in vorl_dsp_tests vorl_unit_tests; do
    echo "== $program"
    "$build_dir/tests/$program" --gtest_brief=1 || status=1
done
exit $status
