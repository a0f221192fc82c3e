#!/usr/bin/env bash
# Starts the real program on the current X display (a bare Xvfb: no window manager) with a
# stand-in zenity first on PATH: the file dialog the program runs stays up until the script has
# done its clicks, then answers with a photo. While it is up, clicks on Open, Save, Watermark, Local Enhance, a wheel
# step over a view and a click on the close button must change nothing; afterwards the chosen
# photo is open, after one dialog only, and the program still closes with exit code 0.
# Usage: bash FileDialogBlocksEditor.sh <path-to-Lumetta> <scratch-folder>; screenshots go there.
set -u

binary=${1:?path to the program}
scratch=${2:?scratch folder}
root=$(cd "$(dirname "$0")/../.." && pwd)
photo="$root/../shared/media/test_oneface_hopper.jpg"
mkdir -p "$scratch"
rm -f "$scratch"/*.png

if [ -z "${DISPLAY:-}" ]; then
    echo "no X display: run under xvfb-run" >&2
    exit 1
fi
if [ ! -f "$photo" ]; then
    echo "missing photo $photo" >&2
    exit 1
fi

source "$(dirname "${BASH_SOURCE[0]}")/support/ProgramTestSupport.sh"

# Number of pixels that differ by more than a little between two equally sized crops.
differing_pixels() { # shot1 shot2 crop [fuzz]
    local a b
    a=$(mktemp --suffix=.png) b=$(mktemp --suffix=.png)
    convert "$1" -crop "$3" +repage "$a"
    convert "$2" -crop "$3" +repage "$b"
    compare -metric AE -fuzz "${4:-3%}" "$a" "$b" null: 2>&1 | awk '{ printf "%d\n", $1 }'
    rm -f "$a" "$b"
}

shot() { import -window root "$scratch/$1.png"; }

# The stand-in dialog: notes each start and its arguments, shows that it is up, waits, answers.
stand_in=$(mktemp -d)
config=$(mktemp -d)
cleanup() { rm -rf "$stand_in" "$config"; }
trap cleanup EXIT
# It answers with a copy of the photo, and only once: a second dialog, which a broken block would
# let the clicks open, is cancelled, so that no save can reach a file that matters.
cp "$photo" "$stand_in/photo.jpg"
echo "$stand_in/photo.jpg" > "$stand_in/answer"
cat > "$stand_in/zenity" <<EOF
#!/bin/sh
echo "\$*" >> "$stand_in/starts"
: > "$stand_in/up"
answer=\$(cat "$stand_in/answer" 2>/dev/null)
rm -f "$stand_in/answer"
n=0
while [ ! -e "$stand_in/release" ] && [ \$n -lt 600 ]; do sleep 0.1; n=\$((n + 1)); done
rm -f "$stand_in/release" "$stand_in/up"
if [ -n "\$answer" ]; then echo "\$answer"; exit 0; fi
exit 1
EOF
chmod +x "$stand_in/zenity"

env -u LC_ALL -u LC_MESSAGES XDG_CONFIG_HOME="$config" LANG=en_US.UTF-8 PATH="$stand_in:$PATH" "$binary" \
    > "$scratch/program.out" 2>&1 &
pid=$!

wid=$(find_window)
if [ -z "$wid" ]; then
    fail "no window within 120 s"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
fi

eval "$(xdotool getwindowgeometry --shell "$wid" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
# The window's 1-pixel border and 26-pixel title bar; the left panel's rows at fixed places; the
# two compare views between the 200-wide left panel and the 180-wide right panel.
CX=$((X + 1)) CY=$((Y + 27)) CW=$((WIDTH - 2))
SCREEN_H=$(xdotool getdisplaygeometry | cut -d' ' -f2)
VISIBLE_H=$((SCREEN_H - Y < HEIGHT ? SCREEN_H - Y : HEIGHT))
WINDOW_CROP="${WIDTH}x${VISIBLE_H}+$X+$Y"
C=$((CW - 390))
LEFT_VIEW=$((CX + 205)) VIEW_W=$((C / 2 - 1)) RIGHT_VIEW=$((CX + C / 2 + 206))
LEFT_VIEW_CROP="${VIEW_W}x$((VISIBLE_H - 40))+$LEFT_VIEW+$((CY + 10))"
# The toggles and the sliders: what a click could have changed. (The Open and Save rows above
# show only the pointer's hover.)
PANEL_CROP="180x330+$CX+$((CY + 300))"
close_x=$((CX + CW - 26 * 12 / 10 / 2)) close_y=$((Y + 14))
echo "window $wid at $X,$Y size ${WIDTH}x$HEIGHT"

click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.2; }

# The first screen, recomposed, with the pointer away from every control.
sleep 5
xdotool mousemove --sync $((CX + 100)) $((CY + 5))
sleep 0.5
shot before

click $((CX + 60)) $((CY + 187)) # Open
waited=0
while [ ! -e "$stand_in/up" ] && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
if [ ! -e "$stand_in/up" ]; then fail "the Open click started no dialog"; fi
xdotool mousemove --sync $((CX + 100)) $((CY + 5))
sleep 0.3
shot during-first

# What a user tries while the dialog is up.
click $((CX + 60)) $((CY + 187))              # Open again
click $((CX + 60)) $((CY + 222))              # Save
click $((CX + 60)) $((CY + 362))              # Watermark
click $((CX + 60)) $((CY + 397))              # Local Enhance
xdotool mousemove --sync $((RIGHT_VIEW + VIEW_W / 2)) $((CY + 300)) click 4 # a wheel step
sleep 0.2
click "$close_x" "$close_y"                   # close
click $((CX + 60)) $((CY + 222))              # and a row left under the pointer
shot during-last

if [ -e "$stand_in/up" ]; then
    changed=$(differing_pixels "$scratch/during-first.png" "$scratch/during-last.png" "$WINDOW_CROP" 0%)
    echo "while the dialog was up, $changed window pixels changed"
    if [ "${changed:-1}" != 0 ]; then fail "the window reacted while the dialog was up ($changed pixels)"; fi
else
    fail "no dialog was up during the clicks: the test proves nothing"
fi
if ! kill -0 "$pid" 2>/dev/null; then fail "the program ended while the dialog was up"; fi

# The pointer goes where the user answers the dialog, outside the main window; the dialog
# answers, and the photo is opened and processed.
SCREEN_W=$(xdotool getdisplaygeometry | cut -d' ' -f1)
xdotool mousemove --sync $((SCREEN_W - 5)) $((SCREEN_H / 2))
touch "$stand_in/release"
waited=0
while [ -e "$stand_in/up" ] && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
sleep 8
shot after

starts=$(wc -l < "$stand_in/starts")
echo "dialogs started: $starts"
if [ "$starts" -ne 1 ]; then fail "$starts dialogs were started, expected 1"; fi
if ! kill -0 "$pid" 2>/dev/null; then
    fail "the program ended: the close click during the dialog was taken"
    wait "$pid"
    cleanup
    exit 1
fi

opened=$(differing_pixels "$scratch/before.png" "$scratch/after.png" "$LEFT_VIEW_CROP" 5%)
echo "left view: $opened pixels differ from the sample photo"
if ! [ "${opened:-0}" -gt 10000 ] 2>/dev/null; then fail "the chosen photo is not shown ($opened pixels differ)"; fi

# Local Enhance and Watermark kept their state: the toggles and sliders look as before.
panel=$(differing_pixels "$scratch/before.png" "$scratch/after.png" "$PANEL_CROP" 3%)
echo "left panel: $panel pixels differ from before the dialog"
if [ "${panel:-1}" != 0 ]; then fail "the left panel changed ($panel pixels): a toggle took a click"; fi

# Now the close button works.
click "$close_x" "$close_y"
expect_clean_exit "$pid" "the program" "$scratch/program.out"

echo "screenshots: $scratch/before.png $scratch/during-first.png $scratch/during-last.png $scratch/after.png"
if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
