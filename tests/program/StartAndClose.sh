#!/usr/bin/env bash
# Starts the real program on the current X display (a bare Xvfb: no window manager), checks its
# first screen by pixels, closes it with its own close button and expects exit code 0.
# Starts with the English locale, the German locale and a user key file choosing Japanese, and
# one that closes while a processing run is under way.
# Usage: bash StartAndClose.sh <path-to-Lumetta> <scratch-folder>; screenshots go to the folder.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/support/ProgramTestSupport.sh"
take_program_test_arguments "$@"

# The colour of one pixel as six hex digits, e.g. 050505.
pixel() { convert "$1" -format "%[hex:u.p{$2,$3}]" info: | cut -c1-6 | tr 'A-F' 'a-f'; }

expect_pixel() { # shot name x y expected
    local got
    got=$(pixel "$1" "$3" "$4")
    if [ "$got" != "$5" ]; then fail "$2 at ($3,$4): $got, expected $5"; fi
}

# Layout of the first screen: the window's (window_layout) and the sample photo's place in the
# compare views.
layout() { # window-id
    window_layout "$1"
    SCREEN_H=$(xdotool getdisplaygeometry | cut -d' ' -f2)
    # The sample photo (409 x 560) fitted into a view, centred: its visible middle part.
    read -r PHOTO_X PHOTO_Y PHOTO_W PHOTO_H MARK_X MARK_Y MARK_W MARK_H < <(awk -v vw="$VW" -v vh="$CH" -v cy="$CY" -v sh="$SCREEN_H" 'BEGIN {
        s = vw / 409; if (vh / 560 < s) s = vh / 560
        pw = int(409 * s); ph = int(560 * s)
        px = int((vw - pw) / 2); py = cy + int((vh - ph) / 2)
        bottom = py + ph; if (bottom > sh) bottom = sh
        # keep 10% off every edge so that scaling differences at the edges do not count
        x0 = px + int(pw / 10); y0 = py + int(ph / 10); w = int(pw * 8 / 10); h = bottom - y0 - int(ph / 10)
        # where the watermark goes: the lower right quarter of the width, the lowest eighth
        mw = int(pw / 4); mh = int(ph / 8)
        print x0, y0, w, h, px + pw - mw, py + ph - mh, mw, mh }')
}

# How many pixels of the photo differ between the compare views; the retouch changes most of
# them by a few levels only, so the tolerance is small.
views_differ() { # shot
    differing_pixels "$1" "${PHOTO_W}x${PHOTO_H}+$((LEFT_VIEW + PHOTO_X))+${PHOTO_Y}" \
                     "$1" "${PHOTO_W}x${PHOTO_H}+$((RIGHT_VIEW + PHOTO_X))+${PHOTO_Y}" 1%
}

# The same for the watermark's corner, with a tolerance that the retouch alone stays under.
watermark_differs() { # shot
    differing_pixels "$1" "${MARK_W}x${MARK_H}+$((LEFT_VIEW + MARK_X))+${MARK_Y}" \
                     "$1" "${MARK_W}x${MARK_H}+$((RIGHT_VIEW + MARK_X))+${MARK_Y}" 5%
}

# Starts the program; sets PID, WID and the layout, and leaves a screenshot of the recomposed
# first screen in $scratch/<name>.png. Returns non-zero when the window never showed.
start_program() { # name lang config-lines
    local name=$1 lang=$2 lines=$3
    CONFIG=$(make_config_home "$lines")

    env -u LC_ALL -u LC_MESSAGES XDG_CONFIG_HOME="$CONFIG" LANG="$lang" "$binary" \
        > "$scratch/$name.out" 2>&1 &
    PID=$!

    WID=$(find_window)
    if [ -z "$WID" ]; then
        fail "$name: no window within 120 s"
        kill "$PID" 2>/dev/null
        wait "$PID" 2>/dev/null
        return 1
    fi

    layout "$WID"
    echo "$name: window $WID at $X,$Y size ${WIDTH}x$HEIGHT"

    # The sliders' first notifications recompose the result once the message loop runs.
    local shot="$scratch/$name.png" tries=0 differing=0
    while :; do
        sleep 1
        import -window root "$shot"
        differing=$(views_differ "$shot")
        tries=$((tries + 1))
        if [ "${differing:-0}" -gt 0 ] 2>/dev/null || [ $tries -ge 30 ]; then break; fi
    done
    sleep 2
    import -window root "$shot"
    return 0
}

# Clicks the close button at the right end of the title bar and expects exit code 0.
close_program() { # name
    local name=$1
    xdotool mousemove --sync "$CLOSE_X" "$CLOSE_Y" click 1
    expect_clean_exit "$PID" "$name" "$scratch/$name.out"
    rm -rf "$CONFIG"
}

# --- English ------------------------------------------------------------------------------------
if start_program english en_US.UTF-8 ""; then
    shot="$scratch/english.png"
    expect_pixel "$shot" "title bar" $((CX + 60)) $((Y + 10)) 050505
    expect_pixel "$shot" "title bar near the buttons" $((CX + CW - 3 * 31 - 20)) $((Y + 20)) 050505
    expect_pixel "$shot" "left panel above the logo" $((CX + 100)) $((CY + 5)) 1e1e1e
    expect_pixel "$shot" "left panel beside the rows" $((CX + 190)) $((CY + 300)) 1e1e1e
    expect_pixel "$shot" "right panel beside the toggle" $((RIGHT_PANEL + 10)) $((CY + 50)) 1e1e1e
    expect_pixel "$shot" "face list below the face" $((RIGHT_PANEL + 90)) $((CY + 500)) 1e1e1e
    expect_pixel "$shot" "gap after the left panel" $((CX + 202)) $((CY + 300)) 282828
    expect_pixel "$shot" "gap between the views" $((RIGHT_VIEW - 1)) $((CY + 300)) 282828
    expect_pixel "$shot" "left view above the photo" $((LEFT_VIEW + VW / 2)) $((CY + 20)) 282828
    expect_pixel "$shot" "right view above the photo" $((RIGHT_VIEW + VW / 2)) $((CY + 20)) 282828
    if [ "$(pixel "$shot" $((LEFT_VIEW + VW / 2)) $((PHOTO_Y + PHOTO_H / 2)))" = 282828 ]; then
        fail "english: no photo in the left view"
    fi

    differing=$(views_differ "$shot")
    total=$((PHOTO_W * PHOTO_H))
    echo "english: $differing of $total photo pixels differ between the compare views"
    if ! [ "${differing:-0}" -gt $((total / 5)) ] 2>/dev/null; then
        fail "english: the right view does not show the retouched photo ($differing pixels differ)"
    fi
    marked=$(watermark_differs "$shot")
    echo "english: $marked pixels of the watermark's corner differ strongly"
    if ! [ "${marked:-0}" -gt 50 ] 2>/dev/null; then
        fail "english: no watermark in the right view ($marked pixels differ)"
    fi
    ENGLISH_PANEL="$shot"
    PANEL_CROP="180x420+$CX+$((CY + 130))"
    close_program english
fi

# --- German locale, Japanese key file ------------------------------------------------------------
check_other_language() { # name lang config-lines
    local name=$1
    if start_program "$@"; then
        local shot="$scratch/$name.png"
        expect_pixel "$shot" "$name: title bar" $((CX + 60)) $((Y + 10)) 050505
        expect_pixel "$shot" "$name: left panel" $((CX + 190)) $((CY + 300)) 1e1e1e
        if [ -n "${ENGLISH_PANEL:-}" ]; then
            local differing
            differing=$(differing_pixels "$ENGLISH_PANEL" "$PANEL_CROP" "$shot" "$PANEL_CROP")
            echo "$name: $differing caption pixels differ from the English start"
            if ! [ "${differing:-0}" -gt 200 ] 2>/dev/null; then
                fail "$name: the left panel's captions look English ($differing pixels differ)"
            fi
        fi
        close_program "$name"
    fi
}

check_other_language german de_DE.UTF-8 ""
check_other_language japanese en_US.UTF-8 "DisableMUI=1
FamilyLanguage=ja-jp"

# --- Closing while a processing run is under way ------------------------------------------------
# Local Enhance starts a run on a worker; the close right after it must neither hang nor crash.
if start_program closing-during-run en_US.UTF-8 ""; then
    xdotool mousemove --sync $((CX + 60)) $((CY + 397)) click 1
    sleep 0.05
    import -window root "$scratch/closing-during-run-started.png"
    if [ "$(pixel "$scratch/closing-during-run-started.png" $((RIGHT_VIEW + 10)) $((PHOTO_Y + 10)))" = 282828 ]; then
        echo "closing-during-run: the run was under way when the close button was clicked"
    else
        echo "closing-during-run: the run may have ended before the close (no Processing view seen)"
    fi
    close_program closing-during-run
fi

echo "screenshots: $scratch/english.png $scratch/german.png $scratch/japanese.png"
if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
