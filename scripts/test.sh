#!/usr/bin/env bash
# Builds everything and runs every test: first the Release build, then the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer. All tests run under one virtual X display each.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

run_suite() {
    local build="$1"; shift
    cmake -S "$root" -B "$build" -G Ninja "$@"
    cmake --build "$build" -j "$jobs"
    (cd "$build" && xvfb-run -a -s "-screen 0 1280x800x24" \
        ctest --output-on-failure -j 4 --timeout 600)
}

echo "=== Release build and tests"
run_suite "$root/build" -DCMAKE_BUILD_TYPE=Release

echo "=== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETTA_SANITIZE=address \
    -DLUMETTA_BUILD_BENCHMARKS=OFF
