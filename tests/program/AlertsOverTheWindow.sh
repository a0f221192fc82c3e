#!/usr/bin/env bash
# Starts the real program under a window manager with a 30-pixel desktop panel on screens of
# 1024 x 600 and 800 x 600 (a virtual X server of its own each), with a stand-in file dialog. Then
# moves the main window aside, so that the screen's middle is not its middle, opens a file that
# is no photo and saves under names of 255 bytes: one that cannot be written (.bmp) and one that
# would replace an existing file (name.JPG). Expects the invalid-image alert, the Save alert and
# the replace question centred over the main window within the work area,
# and the long names in them shortened, so that no text runs past an alert's edges.
# Usage: bash AlertsOverTheWindow.sh <path-to-Lumetta> <scratch-folder>; screenshots go there.
set -u

binary=${1:?path to the program}
scratch=${2:?scratch folder}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/support/ProgramTestSupport.sh"

# The outer run starts one X server per screen size and runs the checks inside each.
[ -n "${3:-}" ] || run_on_each_screen "$here/AlertsOverTheWindow.sh" "1024x600 bottom" "800x600 top"

screen=$3 edge=$4
source "$here/support/WindowManager.sh"

shot() { import -window root "$scratch/$screen-$1.png"; echo "$scratch/$screen-$1.png"; }

stand_in=$(mktemp -d)
files=$(mktemp -d)
long=$(printf 'a%.0s' $(seq 1 251))
echo "no photo" > "$files/photo.png"
: > "$files/$long.JPG"
printf '%s\n' "$files/photo.png" "$files/$long.bmp" "$files/$long" > "$stand_in/answers"
write_answering_stand_in "$stand_in"

check_alert() { # label alert-id shot-name closing-key edges
    local label=$1 alert=$2 name
    name=$(xdotool getwindowname "$alert")
    read_window "$alert"
    echo "$screen: $label ${WW}x$WH at $WX,$WY"
    expect_in_work_area "$screen $label"
    expect_centred_over_main_window "$screen $label"
    # A busy machine may map the alert a while before it paints it: the shot is taken again
    # (for up to 10 s) until the edges are plain.
    local alert_shot side tries=0 running_into
    while :; do
        sleep 0.5
        alert_shot=$(shot "$3")
        running_into=
        for side in $5; do edge_is_plain "$alert_shot" "$side" || running_into+=" $side"; done
        tries=$((tries + 1))
        [ -z "$running_into" ] || [ $tries -ge 20 ] && break
    done
    for side in $running_into; do fail "$screen $label: text runs into its $side edge"; done
    xdotool key "$4"
    wait_until_gone "^$name\$" || fail "$screen $label: $4 did not close it"
}

cleanup() { rm -rf "$stand_in" "$files"; }
trap cleanup EXIT

start_desktop "$edge"

if start_program_on_desktop PATH="$stand_in:$PATH"; then
    # The window fills the screen at first, where an alert centred on the screen would be centred
    # over it too: it is moved right by half the screen (its left panel stays in view), so that
    # only an alert placed over the window passes.
    xdotool windowmove --sync "$wid" $((AREA_X + AREA_W / 2)) "$AREA_Y"
    window_layout "$wid"
    echo "$screen: main window moved to ${WIDTH}x$HEIGHT at $X,$Y"
    [ "$X" -ge $((AREA_X + AREA_W / 2 - 2)) ] || fail "$screen: the main window was not moved aside"
    sleep 2

    alert=$(window_after_dialog $((CY + 170 + 17)) '^Invalid Image$')
    if [ -z "$alert" ]; then fail "$screen: opening a file that is no photo showed no alert"
    else check_alert "invalid-image alert" "$alert" invalid-image Return "left right"; fi

    alert=$(window_after_dialog $((CY + 205 + 17)) '^Save$')
    if [ -z "$alert" ]; then fail "$screen: saving under a 255-byte .bmp name showed no alert"
    else check_alert "Save alert" "$alert" save-alert Return "left right"; fi

    # The question has its icon at the left: only its right edge is plain.
    alert=$(window_after_dialog $((CY + 205 + 17)) '^Save$')
    if [ -z "$alert" ]; then fail "$screen: saving over a 255-byte name.JPG asked nothing"
    else check_alert "replace question" "$alert" replace-question Escape "right"; fi
    [ -s "$files/$long.JPG" ] && fail "$screen: the file was replaced though the question was cancelled"
fi

end_desktop_case
