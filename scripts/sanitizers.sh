#!/usr/bin/env bash
# Builds the plug-in's code with clang's sanitizers and runs the programs made for them:
#   address   the state fuzzer under AddressSanitizer and UndefinedBehaviorSanitizer
#   thread    audio, host and editor threads at once under ThreadSanitizer; then the plug-in's own
#             Linux message thread of the release's JUCE (8.0.12 with our patches, unpacked and
#             patched by its own build as cmake/Juce.cmake does) with everything that wakes it, in
#             build-thread-juce8
#   realtime  processing under RealtimeSanitizer, with processBlock marked nonblocking (clang >= 20)
# Usage: bash scripts/sanitizers.sh [address] [thread] [realtime]   (all three when none is named)
# The plug-in's sanitizer trees build against the framework of the Windows build, Debian's JUCE
# 7.0.5 in a patched copy (cmake/Juce.cmake, VORL_JUCE=debian), as they always have; the message
# thread's run needs the release's. VORL_FUZZ_SECONDS sets the fuzzing time (default 60). Build
# trees: build-address, build-thread, build-realtime. Every run is limited in time
# (VORL_RUN_TIMEOUT, default 600 s a run): one that hangs fails the step instead of holding it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
source scripts/juce.sh

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(address thread realtime)

# clang 22 (RealtimeSanitizer needs 20 or newer) when the package archive has it, else clang 14.
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
install() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "$@" > /dev/null
}

if ! have clang-22 || ! have libclang-rt-22-dev; then
    # Refresh the package lists first: on a fresh machine they may not know the newer compiler yet.
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq || true
    if apt-cache show clang-22 libclang-rt-22-dev > /dev/null 2>&1; then
        echo "Installing clang-22 and its sanitizer runtimes"
        install clang-22 libclang-rt-22-dev || true
    fi
fi
if have clang-22 && have libclang-rt-22-dev; then
    cc=clang-22; cxx=clang++-22; version=22
else
    if ! have clang-14 || ! have libclang-rt-14-dev; then
        echo "Installing clang-14 and its sanitizer runtimes"
        install clang-14 libclang-rt-14-dev
    fi
    cc=clang-14; cxx=clang++-14; version=14
fi

jobs=$(nproc)
# Optimised, with line tables only: a report's stacks name file and line, inlined frames too, at a
# fraction of the compile time of full debug information.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
       "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG")
# A run that hangs is killed (first TERM, then KILL 10 s later) and fails the step.
limit() { timeout -k 10 "${VORL_RUN_TIMEOUT:-600}" "$@"; }

# Each tree is configured before any is built, all at once: a configure runs on one core.
configure() {
    local kind=$1 dir=build-$1
    mkdir -p "$dir"
    cmake -S . -B "$dir" "${flags[@]}" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DVORL_SANITIZER="$kind" -DVORL_JUCE=debian -DVORL_BUILD_TESTS=OFF -DVORL_BUILD_BENCH=OFF > "$dir/build.log" 2>&1 \
        || { tail -n 30 "$dir/build.log"; return 1; }
}
mapfile -t juce < <(vorl_juce_options release)
configure_message_thread() {
    local dir=build-thread-juce8
    mkdir -p "$dir"
    cmake -S tests/sanitizers/message-thread -B "$dir" "${flags[@]}" -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_CXX_COMPILER="$cxx" "${juce[@]}" > "$dir/build.log" 2>&1 \
        || { tail -n 30 "$dir/build.log"; return 1; }
}
configuring=()
for kind in "${kinds[@]}"; do
    case "$kind" in
        address) configure address & configuring+=($!) ;;
        thread)
            configure thread & configuring+=($!)
            configure_message_thread & configuring+=($!) ;;
        realtime) [ "$version" -lt 20 ] || { configure realtime & configuring+=($!); } ;;
        *)
            echo "unknown sanitizer '$kind' (address, thread or realtime)" >&2
            exit 2
            ;;
    esac
done
configured=0
for pid in "${configuring[@]}"; do wait "$pid" || configured=1; done
[ $configured -eq 0 ] || exit 1

build() {
    local kind=$1; shift
    local dir=build-$kind
    echo "== $kind: building $* with $cxx"
    cmake --build "$dir" --target "$@" -j"$jobs" >> "$dir/build.log" 2>&1 || { grep -E "error" "$dir/build.log" | head -n 30; return 1; }
}

for kind in "${kinds[@]}"; do
    case "$kind" in
        address)
            build address vorl_state_fuzzer vorl_fuzz_seeds
            rm -rf build-address/corpus
            limit build-address/tests/sanitizers/vorl_fuzz_seeds build-address/corpus
            echo "== address: fuzzing the saved state for ${VORL_FUZZ_SECONDS:-60} s"
            # -timeout: an input that takes 5 s is a finding (a hang), not a slow case to wait out.
            symbolizer=$(command -v llvm-symbolizer-$version || command -v llvm-symbolizer || true)
            ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_SYMBOLIZER_PATH="$symbolizer" \
                limit build-address/tests/sanitizers/vorl_state_fuzzer build-address/corpus \
                -max_total_time="${VORL_FUZZ_SECONDS:-60}" -max_len=65536 -timeout=5 -rss_limit_mb=4096 \
                -artifact_prefix=build-address/ \
                -print_final_stats=1 > build-address/fuzz.log 2>&1 || { tail -n 60 build-address/fuzz.log; exit 1; }
            grep -E "^(#[0-9]+.*DONE|Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)" build-address/fuzz.log || tail -n 5 build-address/fuzz.log
            ;;
        thread)
            build thread vorl_concurrency_run
            echo "== thread: audio, host and editor threads under ThreadSanitizer"
            TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" limit build-thread/tests/sanitizers/vorl_concurrency_run 4
            echo "== thread: the plug-in's message thread (JUCE 8, patched) under ThreadSanitizer"
            dir=build-thread-juce8
            cmake --build "$dir" --target vorl_message_thread_run -j"$jobs" >> "$dir/build.log" 2>&1 \
                || { grep -E "error" "$dir/build.log" | head -n 30; exit 1; }
            # Under a virtual display where there is one, so that the X connection is among what it waits on.
            display=()
            [ -n "${DISPLAY:-}" ] || ! command -v xvfb-run > /dev/null || display=(xvfb-run -a)
            TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" \
                limit "${display[@]}" "$dir"/vorl_message_thread_run_artefacts/RelWithDebInfo/vorl_message_thread_run 6
            ;;
        realtime)
            if [ "$version" -lt 20 ]; then
                echo "== realtime: skipped (RealtimeSanitizer needs clang 20 or newer; this machine has clang $version)"
                continue
            fi
            build realtime vorl_realtime_run
            echo "== realtime: processBlock under RealtimeSanitizer"
            limit build-realtime/tests/sanitizers/vorl_realtime_run
            ;;
        *)
            echo "unknown sanitizer '$kind' (address, thread or realtime)" >&2
            exit 2
            ;;
    esac
done
