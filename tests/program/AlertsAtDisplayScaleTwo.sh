#!/usr/bin/env bash
# Starts the real program at a display scale of 2, as a desktop's settings daemon sets it
# (xsettingsd with Gdk/WindowScalingFactor 2), under a window manager with a 60-pixel desktop panel
# along the bottom of a 2560 x 1600 screen: the framework's units are then 2 pixels each, while the
# work area is published in pixels. Expects the main window to start within the work area, then
# moves it down until its middle is at the panel and opens a file that is no photo: the
# invalid-image alert must show at twice its unscaled size, over the window, pushed up just clear
# of the panel.
# Usage: bash AlertsAtDisplayScaleTwo.sh <path-to-Lumetta> <scratch-folder>; screenshots go there.
set -u

binary=${1:?path to the program}
scratch=${2:?scratch folder}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/support/ProgramTestSupport.sh"

[ -n "${3:-}" ] || run_on_each_screen "$here/AlertsAtDisplayScaleTwo.sh" "2560x1600 bottom"

screen=$3 edge=$4 scale=2
source "$here/support/WindowManager.sh"

# The stand-in file dialog answers with a file that is no photo as soon as it is asked.
stand_in=$(mktemp -d)
echo "no photo" > "$stand_in/photo.png"
printf '#!/bin/sh\necho "%s"\n' "$stand_in/photo.png" > "$stand_in/zenity"
chmod +x "$stand_in/zenity"

# The settings daemon owns the screen's XSETTINGS selection once it says it has taken it.
echo "Gdk/WindowScalingFactor $scale" > "$stand_in/xsettingsd.conf"
xsettingsd -c "$stand_in/xsettingsd.conf" > "$stand_in/xsettingsd.log" 2>&1 &
settings_pid=$!
cleanup() {
    kill "$settings_pid" 2>/dev/null
    wait "$settings_pid" 2>/dev/null
    rm -rf "$stand_in"
}
trap cleanup EXIT
waited=0
while ! grep -qs 'Took ownership' "$stand_in/xsettingsd.log" && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
grep -qs 'Took ownership' "$stand_in/xsettingsd.log" || fail "$screen: xsettingsd did not start: $(cat "$stand_in/xsettingsd.log")"

if ! start_window_manager $((30 * scale)) "$edge"; then
    fail "$screen: the window manager published no work area without the panel ($(published_work_area))"
    stop_window_manager
    exit 1
fi
echo "$screen: work area ${AREA_W}x$AREA_H at $AREA_X,$AREA_Y"

if start_program_on_desktop PATH="$stand_in:$PATH"; then
    read_window "$wid"
    expect_in_work_area "$screen main window at the start"

    # Its middle at the panel: an alert centred over it would reach into the panel, so it must be
    # pushed up by the work area's bottom, converted to the framework's units.
    xdotool windowmove --sync "$wid" "$AREA_X" $((AREA_Y + AREA_H - HEIGHT / 2))
    window_layout "$wid"
    echo "$screen: main window moved to ${WIDTH}x$HEIGHT at $X,$Y"
    [ $((Y + HEIGHT / 2)) -ge $((AREA_Y + AREA_H - 2)) ] || fail "$screen: the main window was not moved down"
    sleep 2

    # The Open row of the left panel, in the framework's units from the window's corner.
    xdotool mousemove --sync $((X + scale * 61)) $((Y + scale * (27 + 187))) click 1
    alert=$(wait_for_window '^Invalid Image$' 30)
    if [ -z "$alert" ]; then
        fail "$screen: opening a file that is no photo showed no alert"
    else
        read_window "$alert"
        echo "$screen: invalid-image alert ${WW}x$WH at $WX,$WY"
        # Unscaled it is 400 x 200: smaller means the program did not run at the scale.
        [ "$WW" -ge $((400 * scale - 4)) ] && [ "$WH" -ge $((200 * scale - 4)) ] \
            || fail "$screen: the alert is ${WW}x$WH, not at a scale of $scale"
        expect_in_work_area "$screen invalid-image alert"
        expect_centred_over_main_window "$screen invalid-image alert"
        sleep 1
        import -window root "$scratch/$screen-invalid-image.png"
        echo "$scratch/$screen-invalid-image.png"
        xdotool key Return
        wait_until_gone '^Invalid Image$' || fail "$screen: Return did not close the alert"
    fi
fi

end_desktop_case
