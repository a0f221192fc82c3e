#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer and runs them under a virtual X display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-tsan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETTA_SANITIZE=thread \
    -DLUMETTA_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp"
cd "$build" && xvfb-run -a -s "-screen 0 1280x800x24" ctest --output-on-failure -j 2 --timeout 1200 "$@"
