#!/usr/bin/env bash
# Starts the real program on the current X display (a bare Xvfb: no window manager) with a
# stand-in zenity first on PATH: the file dialog the program runs stays up until the script has
# done its clicks, then answers with a photo. While it is up, clicks on Open, Save, Watermark, Local Enhance, a wheel
# step over a view and a click on the close button must change nothing; afterwards the chosen
# photo is open, after one dialog only, and the program still closes with exit code 0.
# Usage: bash FileDialogBlocksEditor.sh <path-to-Lumetta> <scratch-folder>; screenshots go there.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/support/ProgramTestSupport.sh"
take_program_test_arguments "$@"
photo=$(test_photo test_oneface_hopper.jpg) || exit 1

# The same crop of two screenshots.
differing_crops() { # shot1 shot2 crop [fuzz]
    differing_pixels "$1" "$3" "$2" "$3" "${4:-3%}"
}

shot() { import -window root "$scratch/$1.png"; }

# The stand-in dialog: notes each start and its arguments, shows that it is up, waits, answers.
stand_in=$(mktemp -d)
config=$(make_config_home)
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

window_layout "$wid"
# The left panel's rows are at fixed places.
SCREEN_H=$(xdotool getdisplaygeometry | cut -d' ' -f2)
VISIBLE_H=$((SCREEN_H - Y < HEIGHT ? SCREEN_H - Y : HEIGHT))
WINDOW_CROP="${WIDTH}x${VISIBLE_H}+$X+$Y"
VIEW_W=$VW
LEFT_VIEW_CROP="${VIEW_W}x$((VISIBLE_H - 40))+$LEFT_VIEW+$((CY + 10))"
# The toggles and the sliders: what a click could have changed. (The Open and Save rows above
# show only the pointer's hover.)
PANEL_CROP="180x330+$CX+$((CY + 300))"
close_x=$CLOSE_X close_y=$CLOSE_Y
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
    changed=$(differing_crops "$scratch/during-first.png" "$scratch/during-last.png" "$WINDOW_CROP" 0%)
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

opened=$(differing_crops "$scratch/before.png" "$scratch/after.png" "$LEFT_VIEW_CROP" 5%)
echo "left view: $opened pixels differ from the sample photo"
if ! [ "${opened:-0}" -gt 10000 ] 2>/dev/null; then fail "the chosen photo is not shown ($opened pixels differ)"; fi

# Local Enhance and Watermark kept their state: the toggles and sliders look as before.
panel=$(differing_crops "$scratch/before.png" "$scratch/after.png" "$PANEL_CROP" 3%)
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
