#!/usr/bin/env bash
# Closes the real program while it processes a large photo opened through its Open row, and
# expects the window to leave the screen at once, the process to finish the run and then to exit
# with code 0. A stand-in zenity early on PATH answers the native Open dialog with the photo.
# Proves that the run was under way when the close arrived: the result view shows "Processing"
# just before the click, and after the window has gone the process goes on working (its CPU time
# rises) before it exits.
# Usage: bash CloseDuringRun.sh <path-to-Lumetta> <scratch-folder>; screenshots go to the folder.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/support/ProgramTestSupport.sh"
take_program_test_arguments "$@"

# The run must outlast the screenshots that find "Processing": a Release build retouches 12 MP in
# under a second, so it processes a 48 MP photo. A sanitizer build is slower: it gets more time for
# the window to go and the run to end, and a 12 MP photo. Under ThreadSanitizer a 12 MP run
# outlasts the test's time, so that build processes a 3 MP photo.
gone_limit=500 run_limit=120000 size='6400x7500!' megapixels=48
if ldd "$binary" 2>/dev/null | grep -qE 'lib(a|t)san'; then
    gone_limit=2000 run_limit=280000 size='3200x3750!' megapixels=12
fi
if ldd "$binary" 2>/dev/null | grep -q 'libtsan'; then size='1600x1875!' megapixels=3; fi

now() { date +%s%N; }
milliseconds_since() { echo $((($(now) - $1) / 1000000)); }

# A bench photo made as make_bench.sh makes it: one face, scaled to the size above.
photo="$scratch/bench_single_${megapixels}mp.jpg"
if [ ! -s "$photo" ]; then
    convert "$media/test_oneface_hopper.jpg" -filter Lanczos -resize "$size" -quality 90 "$photo" || {
        echo "cannot make the $megapixels MP photo from $media" >&2
        exit 1
    }
fi

# The stand-in native dialog: prints the chosen file, as zenity does.
stubs="$scratch/stubs"
mkdir -p "$stubs"
printf '#!/bin/sh\necho "$*" >> "%s/zenity.log"\necho "%s"\n' "$scratch" "$photo" > "$stubs/zenity"
chmod +x "$stubs/zenity"
rm -f "$scratch/zenity.log"

start_program_with_stand_ins "$stubs"

window_layout "$wid"

is_viewable() { xwininfo -id "$wid" 2>/dev/null | grep -q 'IsViewable'; }

# CPU time of the whole process in clock ticks (user + system), from /proc.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null; }

sleep 2
import -window root "$scratch/started.png"
if shows_processing "$scratch/started.png"; then fail "the result view shows Processing before any photo was opened"; fi

# Open: the left panel's Open row; the stand-in dialog answers with the photo.
xdotool mousemove --sync $((CX + 60)) $((CY + 187)) click 1
opened=$(now)

seen=no
while [ "$(milliseconds_since "$opened")" -lt 60000 ]; do
    import -window root "$scratch/processing.png"
    if shows_processing "$scratch/processing.png"; then seen=yes; break; fi
    sleep 0.05
done

if [ ! -s "$scratch/zenity.log" ]; then fail "the Open row did not run the native dialog"; fi
if [ $seen != yes ]; then
    fail "no Processing animation within 60 s of the Open click"
    finish
fi
echo "Processing shown $(milliseconds_since "$opened") ms after the Open click (screenshot processing.png)"

xdotool mousemove --sync "$CLOSE_X" "$CLOSE_Y" click 1
closed=$(now)

gone=""
while [ "$(milliseconds_since "$closed")" -lt 5000 ]; do
    if ! is_viewable; then gone=$(milliseconds_since "$closed"); break; fi
    sleep 0.01
done

if [ -z "$gone" ]; then
    import -window root "$scratch/still-there.png"
    fail "the window was still on screen 5 s after the close button was clicked (still-there.png)"
else
    echo "window gone $gone ms after the close click"
    if [ "$gone" -gt $gone_limit ]; then fail "the window took $gone ms to go (expected a few frames)"; fi
fi
import -window root "$scratch/closed.png"

# The run goes on after the window has gone: the process is still there and still working.
if ! kill -0 "$pid" 2>/dev/null; then
    fail "the process had already ended when the window went: no run was under way"
else
    first=$(cpu_ticks) last=$first
    while kill -0 "$pid" 2>/dev/null && [ "$(milliseconds_since "$closed")" -lt $run_limit ]; do
        ticks=$(cpu_ticks)
        [ -n "$ticks" ] && last=$ticks
        sleep 0.05
    done
    worked=$(( (last - first) * 1000 / $(getconf CLK_TCK) ))
    echo "after the window went, the process worked $worked ms of CPU time and ended $(milliseconds_since "$closed") ms after the close click"
    if [ "$worked" -lt 100 ]; then fail "the process did no work after the close ($worked ms of CPU): no run was under way"; fi
fi

if kill -0 "$pid" 2>/dev/null; then
    fail "still running $((run_limit / 1000)) s after the close button was clicked"
else
    wait "$pid"
    status=$?
    if [ $status -ne 0 ]; then
        fail "exit code $status"
        cat "$scratch/program.out" >&2
    fi
fi

finish
