#!/usr/bin/env bash
# Starts the real program with the real zenity. First where zenity works (LANG=C.UTF-8): Open shows
# zenity in the Pictures folder, which holds only upper-case camera names (DSC_0001.JPG,
# IMG.JPEG, Scan.PNG); Escape cancels it and nothing else appears; in a second Open, Return on the
# first listed file opens DSC_0001.JPG. Then two real setups where zenity cannot start its dialog:
# (a) no LANG at all and the key file choosing German (zenity cannot take the German title in the
# C locale), (b) LANG=ja_JP.UTF-8 where that locale is not generated (the same for the Japanese
# titles). Open must then show the program's own file chooser, with the localised title: a double
# click on DSC_0001.JPG in it opens that photo. In (b) Save must show it too, and the name typed
# there is written.
# Usage: bash DesktopDialogFallback.sh <path-to-Lumetta> <scratch-folder>; screenshots go there.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/support/ProgramTestSupport.sh"
take_program_test_arguments "$@"
photo=$(test_photo test_oneface_hopper.jpg) || exit 1
if ! command -v zenity > /dev/null; then
    echo "zenity is not installed (scripts/install-deps.sh brings it)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.3; }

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

# One setup: label, open title, save title (empty: no save), then the environment to start with.
try_setup() { # label open-title save-title env-args...
    local label=$1 open_title=$2 save_title=$3
    shift 3
    local home="$work/$label-home" out="$scratch/$label-program.out"
    mkdir -p "$home/Pictures"
    local name
    for name in DSC_0001.JPG IMG.JPEG Scan.PNG; do cp "$photo" "$home/Pictures/$name"; done

    env "$@" HOME="$home" "$binary" > "$out" 2>&1 &
    local pid=$!
    local wid
    wid=$(find_window)
    if [ -z "$wid" ]; then
        fail "$label: no window within 120 s"
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return
    fi
    window_layout "$wid"
    local left_view_crop="${VW}x400+$LEFT_VIEW+$((CY + 100))"
    sleep 5
    xdotool mousemove --sync $((CX + 100)) $((CY + 5))
    import -window root "$scratch/$label-before.png"

    local chooser
    if [ "$label" = zenity-works ]; then
        click $((CX + 60)) $((CY + 187)) # Open, then Escape
        chooser=$(window_named "$open_title")
        if [ -z "$chooser" ]; then fail "$label: Open showed no zenity"; fi
        xdotool windowfocus --sync "$chooser" key Escape
        sleep 3
        if window_is_up "$open_title"; then fail "$label: after a cancel a dialog is still or again up"; fi
        if grep -q "chooser is shown instead" "$out"; then fail "$label: a cancel counted as a failure"; fi
    fi

    click $((CX + 60)) $((CY + 187)) # Open
    chooser=$(window_named "$open_title")
    sleep 2
    import -window root "$scratch/$label-open-chooser.png"
    if [ -z "$chooser" ]; then
        fail "$label: Open showed no chooser titled \"$open_title\""
    else
        if [ "$label" = zenity-works ]; then
            # zenity lists the folder's files with the first one selected.
            xdotool windowfocus --sync "$chooser" key Return
        else
            if ! grep -q "zenity ended with exit code" "$out"; then fail "$label: zenity did not fail here; the setup proves nothing"; fi
            eval "$(xdotool getwindowgeometry --shell "$chooser" | grep -E '^(X|Y)=')"
            # The first file of the list in the Pictures folder it starts in.
            xdotool mousemove --sync $((X + 100)) $((Y + 94)) click --repeat 2 --delay 100 1
        fi
        # The dialog goes, then the photo is processed: up to 60 s on a busy machine.
        local waited=0 opened=0
        while [ $waited -lt 60 ]; do
            sleep 1
            waited=$((waited + 1))
            window_is_up "$open_title" && continue
            import -window root "$scratch/$label-opened.png"
            opened=$(differing_pixels "$scratch/$label-before.png" "$left_view_crop" "$scratch/$label-opened.png" "$left_view_crop" 5%)
            [ "${opened:-0}" -gt 10000 ] 2>/dev/null && break
        done
        if window_is_up "$open_title"; then
            fail "$label: the dialog is still up: no file could be chosen"
            xdotool windowfocus --sync "$chooser" key Escape
            sleep 2
        fi
        echo "$label: left view, $opened pixels differ from the sample photo"
        if ! [ "${opened:-0}" -gt 10000 ] 2>/dev/null; then fail "$label: the chosen photo is not shown ($opened pixels differ)"; fi
    fi

    if [ -n "$save_title" ]; then
        # Save does nothing while the opened photo is processed, which a sanitizer build takes
        # long for: the row is clicked again until its dialog shows, for up to 3 minutes.
        local tries=0
        chooser=""
        while [ -z "$chooser" ] && [ $tries -lt 36 ]; do
            click $((CX + 60)) $((CY + 222)) # Save
            chooser=$(window_named "$save_title" 50)
            tries=$((tries + 1))
        done
        if [ -z "$chooser" ]; then
            import -window root "$scratch/$label-no-save-chooser.png"
            fail "$label: Save showed no chooser titled \"$save_title\" ($label-no-save-chooser.png)"
        else
            eval "$(xdotool getwindowgeometry --shell "$chooser" | grep -E '^(X|Y)=')"
            click $((X + 300)) $((Y + 436)) # the name box
            xdotool type --delay 50 "saved.png"
            import -window root "$scratch/$label-save-chooser.png"
            xdotool key Return
            local waited=0
            while [ ! -s "$home/saved.png" ] && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
            if [ ! -s "$home/saved.png" ]; then fail "$label: nothing was saved as $home/saved.png"; fi
        fi
    fi

    window_layout "$wid"
    click "$CLOSE_X" "$CLOSE_Y"
    expect_clean_exit "$pid" "$label" "$out"
}

config=$(make_config_home)
try_setup zenity-works "Please select the image you want to load..." "" \
    -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 XDG_CONFIG_HOME="$config"
rm -rf "$config"

config=$(make_config_home "$(printf 'DisableMUI=1\nFamilyLanguage=de-de')")
try_setup no-lang "Bitte wählen Sie das Bild aus, das Sie laden möchten..." "" \
    -u LANG -u LC_ALL -u LC_MESSAGES XDG_CONFIG_HOME="$config"
rm -rf "$config"

# An empty LOCPATH: the Japanese locale is surely not generated.
config=$(make_config_home)
mkdir -p "$work/no-locales"
try_setup ja-missing "読み込む画像を選択してください..." "保存する画像の名前を入力してください..." \
    -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8 LOCPATH="$work/no-locales" XDG_CONFIG_HOME="$config"
rm -rf "$config"

echo "screenshots: $scratch"
if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
