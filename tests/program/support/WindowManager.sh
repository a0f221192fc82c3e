# Sourced by the program tests that run the program as a user's desktop would: a window manager
# (openbox, with its stock settings) and a desktop panel that reserves a strip of the screen,
# which the window manager leaves out of the work area it publishes. The panel is the
# desktop_panel program built with the tests (LUMETTA_DESKTOP_PANEL, set by ctest).

# The published work area of the current desktop, "x y width height"; nothing without one.
published_work_area() {
    xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ' | cut -d, -f1-4 | tr ',' ' '
}

# Starts the panel along the given edge and the window manager on the current display, and waits
# (up to 60 s) until the work area leaves the panel's strip out. Sets wm_pid, panel_pid and
# AREA_X AREA_Y AREA_W AREA_H (the work area); returns non-zero when that never happens.
start_window_manager() { # panel-height top|bottom
    local height=$1 edge=$2 screen_w screen_h expected waited=0
    read -r screen_w screen_h < <(xdotool getdisplaygeometry)
    if [ "$edge" = top ]; then expected="0 $height $screen_w $((screen_h - height))"
    else expected="0 0 $screen_w $((screen_h - height))"; fi

    "${LUMETTA_DESKTOP_PANEL:?the desktop_panel program (set by ctest)}" "$height" "$edge" &
    panel_pid=$!
    # Its own settings folder: a user's openbox settings do not change the test.
    wm_config=$(mktemp -d)
    XDG_CONFIG_HOME="$wm_config" openbox --sm-disable > /dev/null 2>&1 &
    wm_pid=$!

    while [ "$(published_work_area)" != "$expected" ] && [ $waited -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    read -r AREA_X AREA_Y AREA_W AREA_H < <(published_work_area)
    [ "$AREA_X $AREA_Y $AREA_W $AREA_H" = "$expected" ]
}

stop_window_manager() {
    kill "$wm_pid" "$panel_pid" 2>/dev/null
    wait "$wm_pid" "$panel_pid" 2>/dev/null
    rm -rf "$wm_config"
}

# Waits until no visible window's name matches (up to 20 s); non-zero when one is still there.
wait_until_gone() { # name-pattern
    local waited=0
    while xdotool search --onlyvisible --name "$1" > /dev/null 2>&1; do
        [ $waited -ge 200 ] && return 1
        sleep 0.1
        waited=$((waited + 1))
    done
}

# A window's geometry into WX WY WW WH.
read_window() { # window-id
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | sed 's/^/W/; s/WWIDTH/WW/; s/WHEIGHT/WH/')"
}

# Fails the check when the window WX WY WW WH reaches beyond the work area.
expect_in_work_area() { # label
    if [ "$WX" -lt "$AREA_X" ] || [ "$WY" -lt "$AREA_Y" ] || [ $((WX + WW)) -gt $((AREA_X + AREA_W)) ] \
        || [ $((WY + WH)) -gt $((AREA_Y + AREA_H)) ]; then
        fail "$1: ${WW}x$WH at $WX,$WY reaches beyond the work area ${AREA_W}x$AREA_H at $AREA_X,$AREA_Y"
    fi
}

# Fails the check when the window WX WY WW WH is not centred over the main window X Y WIDTH HEIGHT
# (within 2 pixels), or, where that would reach beyond the work area, moved just into it.
expect_centred_over_main_window() { # label
    local want_x=$((X + WIDTH / 2 - WW / 2)) want_y=$((Y + HEIGHT / 2 - WH / 2))
    want_x=$(clamp "$want_x" "$AREA_X" $((AREA_X + AREA_W - WW)))
    want_y=$(clamp "$want_y" "$AREA_Y" $((AREA_Y + AREA_H - WH)))
    local dx=$((WX - want_x)) dy=$((WY - want_y))
    if [ ${dx#-} -gt 2 ] || [ ${dy#-} -gt 2 ]; then
        fail "$1: ${WW}x$WH at $WX,$WY, not centred over the main window (${WIDTH}x$HEIGHT at $X,$Y) at $want_x,$want_y"
    fi
}

clamp() { # value low high
    local v=$1
    [ "$v" -gt "$3" ] && v=$3
    [ "$v" -lt "$2" ] && v=$2
    echo "$v"
}

# Starts the desktop with a 30-pixel panel along the given edge of the case's screen; a case whose
# work area never leaves the panel out ends here, failed.
start_desktop() { # top|bottom
    if ! start_window_manager 30 "$1"; then
        fail "$screen: the window manager published no work area without the panel ($(published_work_area))"
        stop_window_manager
        exit 1
    fi
    echo "$screen: work area ${AREA_W}x$AREA_H at $AREA_X,$AREA_Y"
}

# Starts the program in English on the desktop with a key-file folder of its own (config) and the
# given settings (PATH=... for stand-in programs), its output in $scratch/<screen>.out; sets pid,
# and wid and the window's layout once its window shows. Fails when none shows within 120 s.
start_program_on_desktop() { # [NAME=value...]
    config=$(make_config_home)
    env -u LC_ALL -u LC_MESSAGES XDG_CONFIG_HOME="$config" LANG=en_US.UTF-8 "$@" "$binary" \
        > "$scratch/$screen.out" 2>&1 &
    pid=$!
    wid=$(find_window)
    if [ -z "$wid" ]; then
        fail "$screen: no window within 120 s"
        return 1
    fi
    window_layout "$wid"
    echo "$screen: main window ${WIDTH}x$HEIGHT at $X,$Y"
}

# Ends the program (pid), its key-file folder (config), the desktop and the case, with the checks'
# verdict.
end_desktop_case() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -rf "$config"
    stop_window_manager
    if [ $failures -ne 0 ]; then
        echo "$screen: $failures check(s) failed" >&2
        exit 1
    fi
    echo "$screen: all checks passed"
}

# Clicks a row of the left panel until the dialog it opens shows (a loaded machine may miss the
# first click while it repaints the scrolled panel); prints the dialog's window id.
open_from_row() { # row-y name-pattern
    local dialog="" tries=0
    while [ -z "$dialog" ] && [ $tries -lt 3 ]; do
        xdotool mousemove --sync $((CX + 60)) "$1" click 1
        dialog=$(wait_for_window "$2" 20)
        tries=$((tries + 1))
    done
    echo "$dialog"
}

# Turns the wheel down over the left panel until it can go no further, so that its last rows,
# Feedback and About, are in view (the last 70 pixels of the panel's 765, or of the content).
scroll_left_panel_down() {
    xdotool mousemove --sync $((CX + 100)) $((CY + CH / 2))
    for _ in $(seq 1 30); do xdotool click 5; sleep 0.05; done
    PANEL_BOTTOM=$((CY + (CH < 765 ? CH : 765)))
}

# Clicks a row of the left panel, lets the stand-in dialog of $stand_in (write_answering_stand_in)
# answer and prints the id of the window named by the pattern that follows; nothing when none
# shows. A slow build may still be ending the last alert's modal state when its window has gone,
# and then takes the click for one on a blocked window: the click is made again when no dialog has
# come up after 15 s.
window_after_dialog() { # row-y name-pattern
    local clicks=0 waited
    while [ ! -e "$stand_in/up" ] && [ $clicks -lt 2 ]; do
        xdotool mousemove --sync $((CX + 60)) "$1" click 1
        clicks=$((clicks + 1))
        waited=0
        while [ ! -e "$stand_in/up" ] && [ $waited -lt 150 ]; do sleep 0.1; waited=$((waited + 1)); done
    done
    if [ ! -e "$stand_in/up" ]; then echo "$screen${label:+ $label}: no file dialog after the click at $1" >&2; return; fi
    : > "$stand_in/release"
    wait_for_window "$2" 20
}

# Whether a strip along a dialog's left or right edge, inside its border and below its corners,
# is one plain colour: no text runs into it.
edge_is_plain() { # shot left|right
    local x=$((WX + 3))
    [ "$2" = right ] && x=$((WX + WW - 15))
    [ "$(convert "$1" -crop "12x$((WH - 40))+$x+$((WY + 20))" +repage -format '%k' info:)" = 1 ]
}
