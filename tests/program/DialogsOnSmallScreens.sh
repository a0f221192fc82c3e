#!/usr/bin/env bash
# Starts the real program as a user's desktop runs it, under a window manager with a 30-pixel
# desktop panel, on screens of 1366 x 768, 1280 x 720, 1024 x 600 and 800 x 600 (a virtual X
# server of its own each), and opens the Feedback form and the About box from the left panel.
# Expects each within the work area and centred over the main window; the form's Send button
# to answer a click (an invalid e-mail address brings its alert, over the main window), Escape
# typed into the form to close it, and the About box's OK button to close the box.
# Usage: bash DialogsOnSmallScreens.sh <path-to-Lumetta> <scratch-folder>; screenshots go there.
set -u

binary=${1:?path to the program}
scratch=${2:?scratch folder}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/support/ProgramTestSupport.sh"

# The outer run starts one X server per screen size and runs the checks inside each.
[ -n "${3:-}" ] || run_on_each_screen "$here/DialogsOnSmallScreens.sh" "1366x768 bottom" "1280x720 top" "1024x600 bottom" "800x600 top"

screen=$3 edge=$4
source "$here/support/WindowManager.sh"

shot() { import -window root "$scratch/$screen-$1.png"; echo "$scratch/$screen-$1.png"; }

check_feedback_form() {
    local form
    form=$(open_from_row $((PANEL_BOTTOM - 35 - 17)) '^Please Send the feedback')
    if [ -z "$form" ]; then fail "$screen: the Feedback row opened no form"; return; fi
    sleep 1
    read_window "$form"
    echo "$screen: feedback form ${WW}x$WH at $WX,$WY"
    expect_in_work_area "$screen feedback form"
    expect_centred_over_main_window "$screen feedback form"
    local form_shot; form_shot=$(shot feedback)

    # The form from its e-mail editor: the editor spans four fifths of the form's width less its
    # margins, the form ends 10 pixels above the window's bottom, and the button row is its last
    # tenth, Send and Cancel in the middle of its two halves.
    local left top right bottom
    if ! read -r left top right bottom < <(first_white_box "$form_shot"); then
        fail "$screen: no e-mail editor in the form"; return
    fi
    local form_w=$(((right - left + 9) * 10 / 8))
    local form_x=$((right + 5 - form_w)) form_y=$((top - 4)) form_bottom=$((WY + WH - 10))
    local button_y=$((form_bottom - (form_bottom - form_y) / 20))
    local send_x=$((form_x + form_w / 4)) cancel_x=$((form_x + form_w * 3 / 4))
    echo "$screen: e-mail editor $left,$top-$right,$bottom; Send at $send_x,$button_y; Cancel at $cancel_x,$button_y"
    for point in "Send $send_x" "Cancel $cancel_x"; do
        read -r name px <<< "$point"
        if [ "$px" -lt "$WX" ] || [ "$px" -ge $((WX + WW)) ] || [ "$button_y" -ge $((WY + WH)) ] \
            || [ "$px" -ge $((AREA_X + AREA_W)) ] || [ "$button_y" -ge $((AREA_Y + AREA_H)) ]; then
            fail "$screen: $name at $px,$button_y lies outside the form's window or the work area"
        fi
    done

    # Send with an address that is none: its alert shows, over the main window.
    xdotool mousemove --sync $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
    xdotool type --delay 20 "not an address"
    xdotool mousemove --sync "$send_x" "$button_y" click 1
    local alert
    alert=$(wait_for_window '^Invalid Email$' 20)
    if [ -z "$alert" ]; then
        fail "$screen: a click on Send showed no alert"
    else
        read_window "$alert"
        echo "$screen: Invalid Email alert ${WW}x$WH at $WX,$WY"
        expect_in_work_area "$screen Invalid Email alert"
        expect_centred_over_main_window "$screen Invalid Email alert"
        sleep 0.5
        shot feedback-alert > /dev/null
        xdotool key Return
        wait_until_gone '^Invalid Email$' || fail "$screen: Return did not close the Invalid Email alert"
    fi

    # Escape typed into the e-mail editor closes the form as Cancel does.
    xdotool mousemove --sync $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
    sleep 0.3
    xdotool key Escape
    if ! wait_until_gone '^Please Send the feedback'; then
        fail "$screen: Escape in the e-mail editor did not close the form"
        xdotool key alt+F4
        wait_until_gone '^Please Send the feedback'
    fi
}

check_about_box() {
    local about
    about=$(open_from_row $((PANEL_BOTTOM - 17)) '^About$')
    if [ -z "$about" ]; then fail "$screen: the About row opened no box"; return; fi
    sleep 1
    read_window "$about"
    echo "$screen: About box ${WW}x$WH at $WX,$WY"
    expect_in_work_area "$screen About box"
    expect_centred_over_main_window "$screen About box"
    shot about > /dev/null

    # OK: 80 x 30, 5 pixels above the content's bottom, which is 10 above the window's.
    xdotool mousemove --sync $((WX + WW / 2)) $((WY + WH - 10 - 5 - 15)) click 1
    wait_until_gone '^About$' || fail "$screen: a click on OK did not close the About box"
}

start_desktop "$edge"

if start_program_on_desktop; then
    sleep 2
    shot main > /dev/null
    scroll_left_panel_down
    check_feedback_form
    check_about_box
fi

end_desktop_case
