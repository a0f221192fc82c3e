# Shared by the program tests (sourced, not run): their arguments, failure counting, a fresh
# key-file folder, finding the program's window and its layout, comparing screenshots,
# the clean exit after the close button, starting the program with stand-in dialogs and waiting
# for a window by its name.

# The project's own test photos.
media="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/photos"

# Prints the path of one of the test photos; fails (non-zero) and says so when it is missing.
test_photo() { # file-name
    if [ ! -f "$media/$1" ]; then
        echo "missing photo $media/$1" >&2
        return 1
    fi
    echo "$media/$1"
}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Prints the id of the first visible window whose name matches, once it shows; nothing when none
# does within the given seconds (20 unless given). xdotool's search ends at once on an X error,
# as when a window goes away while it looks at it: it searches again until the time is up.
wait_for_window() { # name-pattern [seconds]
    local deadline=$((SECONDS + ${2:-20})) id
    while [ $SECONDS -lt $deadline ]; do
        id=$(timeout $((deadline - SECONDS)) xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then echo "$id"; return; fi
        sleep 0.2
    done
}

# Prints the id of the program's window once it is visible; nothing when none shows within 120 s.
find_window() {
    wait_for_window "Tavik Lumetta" 120
}

# After a click on the close button: waits up to 30 s for the program to end and expects exit
# code 0; on failure prints what the program wrote.
expect_clean_exit() { # pid label output-file
    local pid=$1 label=$2 out=$3 waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$label: still running 30 s after the close button was clicked"
        kill "$pid"
    fi
    wait "$pid"
    local status=$?
    if [ $status -ne 0 ]; then fail "$label: exit code $status"; cat "$out" >&2; fi
}

# The test's own arguments: sets binary (the program) and scratch (a folder for screenshots and
# output, emptied of old screenshots), and ends the test when there is no display to start on.
take_program_test_arguments() { # "$@" of the test
    binary=${1:?path to the program}
    scratch=${2:?scratch folder}
    mkdir -p "$scratch"
    rm -f "$scratch"/*.png
    if [ -z "${DISPLAY:-}" ]; then
        echo "no X display: run under xvfb-run" >&2
        exit 1
    fi
}

# A fresh XDG_CONFIG_HOME, printed; with lines given, they are the user's key file.
make_config_home() { # [key-file-lines]
    local config
    config=$(mktemp -d)
    if [ -n "${1:-}" ]; then
        mkdir -p "$config/Tavik"
        printf '%s\n' "$1" > "$config/Tavik/Shared.conf"
    fi
    echo "$config"
}

# The layout of the program's window, from its geometry: the 1-pixel border and 26-pixel title
# bar, the 200-wide left panel, the 180-wide right panel and the two compare views between.
# Sets X Y WIDTH HEIGHT (the window), CX CY CW CH (its content), C (both views), VW (one view's
# width), LEFT_VIEW and RIGHT_VIEW (their left edges), RIGHT_PANEL (its left edge) and
# CLOSE_X CLOSE_Y (the middle of the close button at the right end of the title bar).
window_layout() { # window-id
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    CX=$((X + 1)) CY=$((Y + 27)) CW=$((WIDTH - 2)) CH=$((HEIGHT - 28))
    C=$((CW - 390))
    VW=$((C / 2 - 1))
    LEFT_VIEW=$((CX + 205)) RIGHT_VIEW=$((CX + C / 2 + 206))
    RIGHT_PANEL=$((CX + CW - 180))
    CLOSE_X=$((CX + CW - 26 * 12 / 10 / 2)) CLOSE_Y=$((Y + 14))
}

# Crops a screenshot to a geometry WxH+X+Y; fails when the screenshot cannot be read or the crop
# does not lie wholly inside it (convert would cut it short, or leave one pixel, and succeed).
crop_exactly() { # shot crop out
    convert "$1" -crop "$2" +repage "$3" 2>/dev/null \
        && [ "$(identify -format '%wx%h' "$3" 2>/dev/null)" = "${2%%+*}" ]
}

# Number of pixels that differ by more than the fuzz (3% unless given) between two equally sized
# crops of one or two screenshots. Prints nothing and fails, saying why, when a screenshot or a
# crop is missing or compare cannot compare them: a failed comparison is no "0 pixels differ".
differing_pixels() { # shot1 crop1 shot2 crop2 [fuzz]
    local a b result status=0
    a=$(mktemp --suffix=.png) b=$(mktemp --suffix=.png)
    if [ "${2%%+*}" != "${4%%+*}" ]; then
        # compare would look for the smaller crop inside the larger one.
        echo "differing_pixels: the crops $2 and $4 differ in size" >&2
        status=1
    elif ! crop_exactly "$1" "$2" "$a"; then
        echo "differing_pixels: no $2 crop of $1" >&2
        status=1
    elif ! crop_exactly "$3" "$4" "$b"; then
        echo "differing_pixels: no $4 crop of $3" >&2
        status=1
    else
        # compare exits 0 (alike) or 1 (different) with the count alone (1e+06 for a million);
        # anything else is its error.
        result=$(compare -metric AE -fuzz "${5:-3%}" "$a" "$b" null: 2>&1)
        if [ $? -gt 1 ] || ! [[ "$result" =~ ^[0-9]+(\.[0-9]+)?(e\+?[0-9]+)?$ ]]; then
            echo "differing_pixels: compare failed: $result" >&2
            status=1
        else
            awk -v count="$result" 'BEGIN { printf "%d\n", count }'
        fi
    fi
    rm -f "$a" "$b"
    return $status
}

# The outer run of a test that checks several screen sizes: runs the test's script again for each
# case, "WIDTHxHEIGHT [word]", under an X server of that size of its own, with the screen size and
# the word after the program and the scratch folder; ends with the verdict of all the cases.
run_on_each_screen() { # script case...
    local script=$1 case screen word status=0
    shift
    mkdir -p "$scratch"
    rm -f "$scratch"/*.png
    for case in "$@"; do
        read -r screen word <<< "$case"
        # -noreset: the root window's properties must outlive the client that sets them. A fixed
        # display number (LUMETTA_XVFB_DISPLAY) keeps runs that share a machine apart.
        local server=(-a)
        [ -n "${LUMETTA_XVFB_DISPLAY:-}" ] && server=(-n "$LUMETTA_XVFB_DISPLAY")
        xvfb-run "${server[@]}" -s "-screen 0 ${screen}x24 -noreset" bash "$script" "$binary" "$scratch" "$screen" "$word" \
            || status=1
    done
    echo "screenshots: $(ls "$scratch"/*.png 2>/dev/null | tr '\n' ' ')"
    exit $status
}

# After a dialog was answered with a photo: waits (up to 60 s on a busy machine) until the dialog
# of that title is gone and the crop of the window differs from the screenshot before in more than
# 10,000 pixels. Prints that count, or the last one seen; the screenshot is $scratch/<label>-opened.png.
wait_for_opened_photo() { # dialog-title before-shot crop label
    local waited=0 opened=0
    while [ $waited -lt 60 ]; do
        sleep 1
        waited=$((waited + 1))
        window_is_up "$1" && continue
        import -window root "$scratch/$4-opened.png"
        opened=$(differing_pixels "$2" "$3" "$scratch/$4-opened.png" "$3" 5%)
        [ "${opened:-0}" -gt 10000 ] 2>/dev/null && break
    done
    echo "$opened"
}

# Starts the program with env's arguments (one case's environment), its output into the file, and
# waits for its window. Sets pid and wid (the caller's locals where it declares them); when no
# window shows within 120 s, fails the case, ends the program and returns non-zero.
start_program_for_case() { # label output-file env-arguments...
    local label=$1 out=$2
    shift 2
    env "$@" "$binary" > "$out" 2>&1 &
    pid=$!
    wid=$(find_window)
    [ -n "$wid" ] && return 0
    fail "$label: no window within 120 s"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
}

# Starts the program in English with a key-file folder of its own and the stand-in programs of the
# given folder (a zenity that answers the dialogs) first on PATH; sets pid and config, and waits
# for its window, whose id goes into wid, ending the test when none shows.
start_program_with_stand_ins() { # stand-in-folder
    config=$(make_config_home)
    env -u LC_ALL -u LC_MESSAGES PATH="$1:$PATH" XDG_CONFIG_HOME="$config" LANG=en_US.UTF-8 "$binary" \
        > "$scratch/program.out" 2>&1 &
    pid=$!
    wid=$(find_window)
    if [ -z "$wid" ]; then
        fail "no window within 120 s"
        finish
    fi
}

# Ends the program if it still runs, removes its key-file folder and the test with the checks'
# verdict.
finish() {
    if kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null; fi
    rm -rf "$config"
    if [ $failures -ne 0 ]; then
        echo "$failures check(s) failed; screenshots in $scratch" >&2
        exit 1
    fi
    echo "all checks passed; screenshots in $scratch"
    exit 0
}

# Whether a screenshot shows "Processing" in the result view: a band across its middle that is
# the view's own background except for some text pixels in wheat. A photo in the view fills the
# band instead. Needs window_layout.
shows_processing() { # shot
    local band="${VW}x60+${RIGHT_VIEW}+$((CY + CH / 2 - 30))" background text
    background=$(convert "$1" -crop "$band" +repage -fill black +opaque '#282828' -fill white -opaque '#282828' \
                 -format '%[fx:int(mean*w*h+0.5)]' info:)
    text=$(convert "$1" -crop "$band" +repage -fuzz 8% -fill black +opaque '#f5deb3' -fill white -opaque '#f5deb3' \
           -format '%[fx:int(mean*w*h+0.5)]' info:)
    [ "${background:-0}" -gt $((VW * 60 * 8 / 10)) ] && [ "${text:-0}" -gt 30 ]
}

# Prints the id of a visible window with exactly that name, waiting up to 60 s unless told.
window_named() { # name [tenths-of-a-second]
    local waited=0 id
    while [ $waited -lt "${2:-600}" ]; do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then echo "$id"; return; fi
        done
        sleep 0.1
        waited=$((waited + 1))
    done
}

# Whether a visible window with exactly that name is there now.
window_is_up() { # name
    local id
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then return 0; fi
    done
    return 1
}

# The first white box from the top of the window WX WY WW WH in a screenshot: the e-mail editor,
# the form's top row. Prints "left top right bottom", screen pixels, inclusive.
first_white_box() { # shot
    convert "$1" -crop "${WW}x${WH}+${WX}+${WY}" +repage -fill black +opaque white -compress none pbm:- \
    | awk -v ox="$WX" -v oy="$WY" '
        NR == 1 { next }
        NR == 2 { w = $1; h = $2; next }
        { for (i = 1; i <= NF; i++) px[n++] = $i }
        END {
            for (y = 0; y < h && ! found; y++) {
                run = 0
                for (x = 0; x < w; x++) {
                    if (px[y * w + x] == 0) { if (++run >= 100) found = 1 }
                    else if (found) break
                    else run = 0
                }
            }
            if (! found) exit 1
            y--; right = x - 1; left = x - run; mid = int((left + right) / 2)
            for (b = y; b < h && px[b * w + mid] == 0; b++) ;
            print ox + left, oy + y, ox + right, oy + b - 1
        }'
}

# Writes a stand-in zenity into a folder: it makes "up" there when it is started, waits until the
# test makes "release" (60 s at most), then answers with the first line of "answers", which it
# takes away, so that one list of answers serves a run of dialogs.
write_answering_stand_in() { # folder
    cat > "$1/zenity" <<EOF
#!/bin/sh
: > "$1/up"
n=0
while [ ! -e "$1/release" ] && [ \$n -lt 600 ]; do sleep 0.1; n=\$((n + 1)); done
rm -f "$1/release" "$1/up"
answer=\$(head -n 1 "$1/answers")
sed -i 1d "$1/answers"
echo "\$answer"
EOF
    chmod +x "$1/zenity"
}
