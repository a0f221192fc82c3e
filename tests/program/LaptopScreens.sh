#!/usr/bin/env bash
# Starts the real program on laptop-sized screens, 1366 x 768 and 1280 x 720, each a bare Xvfb of
# its own (no window manager), first as it opens and then maximised with its title bar's button;
# and on 1366 x 768 with a 28-pixel desktop panel at the top, whose free part a window manager
# would publish in the root window's _NET_WORKAREA (set here by hand).
# Expects the whole window within the screen's free part, and the About row, the lowest control of
# the left panel, to be brought into view with the mouse wheel and to open the About box when
# clicked.
# Usage: bash LaptopScreens.sh <path-to-Lumetta> <scratch-folder>; screenshots go to the folder.
set -u

binary=${1:?path to the program}
scratch=${2:?scratch folder}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/support/ProgramTestSupport.sh"

# The outer run starts one X server per screen size and runs the checks inside each: the screen
# size, then the work area (x,y,width,height), or nothing for the whole screen.
[ -n "${3:-}" ] || run_on_each_screen "$here/LaptopScreens.sh" "1366x768" "1280x720" "1366x768 0,28,1366,740"

screen=$3 area=${4:-}

read -r SCREEN_W SCREEN_H < <(xdotool getdisplaygeometry)
if [ "${SCREEN_W}x$SCREEN_H" != "$screen" ]; then
    echo "the X server's screen is ${SCREEN_W}x$SCREEN_H, not $screen" >&2
    exit 1
fi

# The part of the screen the window must keep to: the whole screen, or the published work area.
if [ -n "$area" ]; then
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$area"
    IFS=, read -r AREA_X AREA_Y AREA_W AREA_H <<< "$area"
    screen="$screen-panel"
else
    AREA_X=0 AREA_Y=0 AREA_W=$SCREEN_W AREA_H=$SCREEN_H
fi

# The window's geometry into X, Y, W, H and the content area (1-pixel border, 26-pixel title bar)
# into CX, CY, CW, CH.
read_geometry() {
    window_layout "$WID"
    W=$WIDTH H=$HEIGHT
}

expect_on_screen() { # label
    echo "$screen $1: window at $X,$Y size ${W}x$H; free area ${AREA_W}x$AREA_H at $AREA_X,$AREA_Y"
    if [ "$X" -lt "$AREA_X" ] || [ "$Y" -lt "$AREA_Y" ] || [ $((X + W)) -gt $((AREA_X + AREA_W)) ] \
        || [ $((Y + H)) -gt $((AREA_Y + AREA_H)) ]; then
        fail "$screen $1: the window (${W}x$H at $X,$Y) reaches beyond the free ${AREA_W}x$AREA_H at $AREA_X,$AREA_Y"
    fi
}

# Turns the wheel down over the left panel until it can go no further, then clicks where the
# About row then lies: the last 35 pixels of the panel's 765, or of the content when shorter.
# Expects the About box to open.
click_about() { # label
    local label=$1
    xdotool mousemove --sync $((CX + 100)) $((CY + CH / 2))
    for _ in $(seq 1 30); do xdotool click 5; sleep 0.05; done
    sleep 1
    local bottom=$((CH < 765 ? CH : 765))
    import -window root "$scratch/$screen-$label-scrolled.png"
    xdotool mousemove --sync $((CX + 60)) $((CY + bottom - 17)) click 1
    local about
    about=$(wait_for_window '^About$' 20)
    if [ -z "$about" ]; then
        fail "$screen $label: no About box after scrolling the left panel and clicking its last row"
    else
        echo "$screen $label: the About box opened"
        sleep 1
        import -window root "$scratch/$screen-$label-about.png"
    fi
}

run_once() { # label maximise(0/1)
    local label=$1 maximise=$2
    CONFIG=$(make_config_home)
    env -u LC_ALL -u LC_MESSAGES XDG_CONFIG_HOME="$CONFIG" LANG=en_US.UTF-8 "$binary" \
        > "$scratch/$screen-$label.out" 2>&1 &
    PID=$!

    WID=$(find_window)
    if [ -z "$WID" ]; then
        fail "$screen $label: no window within 120 s"
    else
        read_geometry
        if [ "$maximise" = 1 ]; then
            # The maximise button sits left of the close button at the right end of the title bar.
            # A sanitizer build is still starting up when its window shows, and may then lose a
            # click on the title bar: the click waits as the About row's click does.
            sleep 3
            local buttonWidth=$((26 * 12 / 10))
            xdotool mousemove --sync $((CX + CW - buttonWidth - buttonWidth / 2)) $((Y + 1 + 13)) click 1
            # A sanitizer build takes a while to follow: up to 30 s.
            local waited=0
            while [ $waited -lt 30 ]; do
                sleep 1
                waited=$((waited + 1))
                read_geometry
                [ "$X,$Y,$W,$H" = "$AREA_X,$AREA_Y,$AREA_W,$AREA_H" ] && break
            done
            if [ "$X,$Y,$W,$H" != "$AREA_X,$AREA_Y,$AREA_W,$AREA_H" ]; then
                fail "$screen $label: maximised to ${W}x$H at $X,$Y, not the free ${AREA_W}x$AREA_H at $AREA_X,$AREA_Y"
            fi
        fi
        expect_on_screen "$label"
        sleep 3
        import -window root "$scratch/$screen-$label.png"
        click_about "$label"
    fi

    # The About box holds a modal loop; this run has shown what it should.
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    rm -rf "$CONFIG"
}

run_once normal 0
run_once maximised 1

if [ $failures -ne 0 ]; then
    echo "$screen: $failures check(s) failed" >&2
    exit 1
fi
echo "$screen: all checks passed"
