#!/usr/bin/env bash
# Opens a 24 MP landscape photo (6000 x 4000, one face) in the real program through its Open row,
# switches Locate Faces on once the result is shown, and expects the face outline to show all four
# of its sides in the compare-right view at the fitting zoom. There the photo is drawn about 20
# times smaller, so the outline's 7.5-pixel lines are well under one pixel of the screen: a view
# that samples the photo instead of averaging it drops whole sides.
# The outline is what changes in the view when Locate Faces goes on (the rest of the composition
# stays as it was). Its colour is random and may lie close to the photo's own: the toggle is
# switched off and on again, for new colours, up to five times.
# Usage: bash FaceOutlinesOnLargePhoto.sh <path-to-Lumetta> <scratch-folder>; screenshots go to
# the folder.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/support/ProgramTestSupport.sh"
take_program_test_arguments "$@"
now() { date +%s%N; }
milliseconds_since() { echo $((($(now) - $1) / 1000000)); }

# A sanitizer build processes the photo many times slower.
run_limit=120
if ldd "$binary" 2>/dev/null | grep -qE 'lib(a|t)san'; then run_limit=280; fi

# The portrait, 4000 pixels high, in the middle of a grey 6000 x 4000 landscape.
photo="$scratch/landscape_24mp.jpg"
if [ ! -s "$photo" ]; then
    convert "$media/test_oneface_hopper.jpg" -filter Lanczos -resize x4000 -gravity center -background '#6e6e6e' \
        -extent 6000x4000 -quality 90 "$photo" || {
        echo "cannot make the 24 MP photo from $media" >&2
        exit 1
    }
fi

stubs="$scratch/stubs"
mkdir -p "$stubs"
printf '#!/bin/sh\necho "%s"\n' "$photo" > "$stubs/zenity"
chmod +x "$stubs/zenity"

start_program_with_stand_ins "$stubs"

# The Locate Faces toggle is on top of the right panel.
window_layout "$wid"
view="${VW}x${CH}+${RIGHT_VIEW}+${CY}"

sleep 2
xdotool mousemove --sync $((CX + 60)) $((CY + 187)) click 1
opened=$(now)

state=waiting
while [ "$(milliseconds_since "$opened")" -lt $((run_limit * 1000)) ]; do
    import -window root "$scratch/run.png"
    if shows_processing "$scratch/run.png"; then
        state=processing
    elif [ $state = processing ]; then
        state=shown
        break
    fi
    sleep 0.2
done

if [ $state != shown ]; then
    fail "the result was not shown within $run_limit s of the Open click (state: $state; run.png)"
    finish
fi
echo "result shown $(milliseconds_since "$opened") ms after the Open click"
sleep 1

# The share of a band's length that holds outline pixels: the band is squeezed to one line,
# where any outline pixel across it counts.
covered() { # mask geometry along(x|y)
    local squeeze
    if [ "$3" = x ]; then squeeze="$(echo "$2" | cut -dx -f1)x1!"; else squeeze="1x$(echo "$2" | cut -dx -f2 | cut -d+ -f1)!"; fi
    convert "$1" -crop "$2" +repage -filter box -resize "$squeeze" -threshold 0 -format '%[fx:mean]' info:
}

toggle() { xdotool mousemove --sync $((CX + CW - 72)) $((CY + 50)) click 1; sleep 1.5; }

import -window root "$scratch/outlines-off.png"
passed=no
for attempt in 1 2 3 4 5; do
    toggle
    import -window root "$scratch/outlines-on-$attempt.png"

    # What Locate Faces changed in the result view: pixels that moved by more than 10 of 255 in a channel.
    convert "$scratch/outlines-off.png" "$scratch/outlines-on-$attempt.png" -compose difference -composite \
        -crop "$view" +repage -separate -evaluate-sequence max -threshold 4% "$scratch/outline-mask-$attempt.png"
    box=$(convert "$scratch/outline-mask-$attempt.png" -format '%@' info:)
    bw=$(echo "$box" | cut -dx -f1) rest=$(echo "$box" | cut -dx -f2)
    bh=$(echo "$rest" | cut -d+ -f1) bx=$(echo "$rest" | cut -d+ -f2) by=$(echo "$rest" | cut -d+ -f3)

    if [ "${bw:-0}" -lt 20 ] || [ "${bh:-0}" -lt 20 ]; then
        echo "attempt $attempt: no outline found in the view (box $box)"
    else
        # Bands two pixels deep along the four sides of the changed area, their ends left out.
        top=$(covered "$scratch/outline-mask-$attempt.png" "$((bw - 6))x2+$((bx + 3))+$by" x)
        bottom=$(covered "$scratch/outline-mask-$attempt.png" "$((bw - 6))x2+$((bx + 3))+$((by + bh - 2))" x)
        left=$(covered "$scratch/outline-mask-$attempt.png" "2x$((bh - 6))+$bx+$((by + 3))" y)
        right=$(covered "$scratch/outline-mask-$attempt.png" "2x$((bh - 6))+$((bx + bw - 2))+$((by + 3))" y)
        echo "attempt $attempt: outline ${bw}x${bh} at ($bx, $by) in the view; sides covered: top $top, bottom $bottom, left $left, right $right"
        if awk -v a="$top" -v b="$bottom" -v c="$left" -v d="$right" 'BEGIN { exit !(a >= 0.9 && b >= 0.9 && c >= 0.9 && d >= 0.9) }'; then
            passed=yes
            break
        fi
    fi

    # Off and on again: new colours.
    toggle
    import -window root "$scratch/outlines-off.png"
done

if [ $passed != yes ]; then fail "no attempt showed all four sides of the face outline (outline-mask-*.png)"; fi

# The close button at the right end of the title bar.
xdotool mousemove --sync $((CX + CW - 15)) $((Y + 14)) click 1
expect_clean_exit "$pid" "close" "$scratch/program.out"
finish
