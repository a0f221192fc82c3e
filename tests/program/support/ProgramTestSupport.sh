# Shared by the program tests (sourced, not run): failure counting, finding the program's window
# and its clean exit after the close button.

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Prints the id of the program's window once it is visible; nothing when none shows within 120 s.
find_window() {
    timeout 120 xdotool search --sync --onlyvisible --name "Tavik Lumetta" 2>/dev/null | head -n 1
}

# After a click on the close button: waits up to 30 s for the program to end and expects exit
# code 0; on failure prints what the program wrote.
expect_clean_exit() { # pid label output-file
    local pid=$1 label=$2 out=$3 waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$label: still running 30 s after the close button was clicked"
        kill "$pid"
    fi
    wait "$pid"
    local status=$?
    if [ $status -ne 0 ]; then fail "$label: exit code $status"; cat "$out" >&2; fi
}
