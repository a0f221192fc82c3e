#!/usr/bin/env bash
# Builds the application (Release) and starts it. Without a display it runs under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target lumetta

if [ -n "${DISPLAY:-}" ]; then
    exec "$build/Lumetta"
else
    echo "No display: starting Lumetta on a virtual X display (Xvfb); nothing is shown on screen."
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/Lumetta"
fi
