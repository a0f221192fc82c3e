#!/usr/bin/env bash
# Starts the real program with the real zenity, and without it. The Pictures folder holds camera
# names in every mixture of cases (C.Jpg, DSC_0001.JPG, H.Jpeg, IMG.JPEG, p.Png, Scan.PNG) and a
# notes.txt.
# (a) LANG=C.UTF-8: Open shows zenity in the Pictures folder; Escape cancels it and nothing else
#     appears; in a second Open zenity lists the six photos and not the notes (End moves the
#     selection to the sixth row), and Return on the first listed file opens it.
# (b) No LANG at all and the key file choosing German, and (c) LANG=ja_JP.UTF-8 where that locale
#     is not installed: zenity once refused the localised titles there (the C locale cannot encode
#     them) and the program's own chooser stood in. Now zenity shows them; Return opens the first
#     photo, and in (c) the name typed into Save is written beside it.
# (d) Neither zenity nor kdialog on PATH: Open shows the program's own file chooser with the
#     German title and says why on standard error; a double click on the first file opens it, and
#     the name typed into Save is written.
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

# Where the selected row of zenity's file list is in a screenshot, as "top height" (the selection
# colour's first run down a column of the list); "0 0" when no row is selected.
selected_row() { # shot window-x window-y
    convert "$1" -crop "1x600+$(($2 + 600))+$(($3 + 60))" +repage -fuzz 10% -fill '#ff0000' -opaque '#3584e4' txt:- \
        | awk -F'[,:]' '/#FF0000/ { if (top == "") top = $2; if ($2 == top + n) n++ }
                        END { if (top == "") print "0 0"; else print top, n }'
}

# One setup: label, dialog (zenity or own), open title, save title (empty: no save), then the
# environment to start with.
try_setup() { # label dialog open-title save-title env-args...
    local label=$1 dialog=$2 open_title=$3 save_title=$4
    shift 4
    local home="$work/$label-home" out="$scratch/$label-program.out"
    mkdir -p "$home/Pictures"
    local name
    for name in C.Jpg DSC_0001.JPG H.Jpeg IMG.JPEG p.Png Scan.PNG; do cp "$photo" "$home/Pictures/$name"; done
    echo "not a photo" > "$home/Pictures/notes.txt"

    local pid wid
    start_program_for_case "$label" "$out" "$@" HOME="$home" || return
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
        eval "$(xdotool getwindowgeometry --shell "$chooser" | grep -E '^(X|Y)=')"
        if [ "$dialog" = zenity ]; then
            if grep -q "chooser is shown instead" "$out"; then fail "$label: zenity failed: $(cat "$out")"; fi
            if [ "$label" = zenity-works ]; then
                # Every mixture of cases is listed: End moves the selection from the first row to
                # the sixth.
                local first last rows
                first=$(selected_row "$scratch/$label-open-chooser.png" "$X" "$Y")
                xdotool windowfocus --sync "$chooser" key End
                sleep 0.5
                import -window root "$scratch/$label-open-chooser-end.png"
                last=$(selected_row "$scratch/$label-open-chooser-end.png" "$X" "$Y")
                rows=$(echo "$first $last" | awk '{ if ($2 == 0) print 0; else printf "%d\n", ($3 - $1) / $2 + 1.5 }')
                echo "$label: zenity lists $rows files (selected row at $first, after End at $last)"
                if [ "$rows" != 6 ]; then fail "$label: zenity lists $rows files, not the 6 photos"; fi
                xdotool key Home
            fi
            # zenity lists the folder's files with the first one selected.
            xdotool windowfocus --sync "$chooser" key Return
        else
            if ! grep -q "Neither zenity nor kdialog was found" "$out"; then fail "$label: standard error does not say why the program's own chooser is shown"; fi
            # The first file of the list in the Pictures folder it starts in.
            xdotool mousemove --sync $((X + 100)) $((Y + 94)) click --repeat 2 --delay 100 1
        fi
        # The dialog goes, then the photo is processed: up to 60 s on a busy machine.
        local opened
        opened=$(wait_for_opened_photo "$open_title" "$scratch/$label-before.png" "$left_view_crop" "$label")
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
            xdotool windowfocus --sync "$chooser"
            if [ "$dialog" = zenity ]; then
                click $((X + 500)) $((Y + 26)) # the name box
            else
                click $((X + 300)) $((Y + 436))
            fi
            # Typed over what is there, and given time for zenity's completion, which would take a
            # Return that comes at once.
            xdotool key ctrl+a
            xdotool type --delay 50 "saved.png"
            sleep 1
            import -window root "$scratch/$label-save-chooser.png"
            xdotool key Return
            # Save starts in the folder of the photo just opened.
            local waited=0
            while [ ! -s "$home/Pictures/saved.png" ] && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
            if [ ! -s "$home/Pictures/saved.png" ]; then fail "$label: nothing was saved as $home/Pictures/saved.png"; fi
        fi
    fi

    window_layout "$wid"
    click "$CLOSE_X" "$CLOSE_Y"
    expect_clean_exit "$pid" "$label" "$out"
}

config=$(make_config_home)
try_setup zenity-works zenity "Please select the image you want to load..." "" \
    -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 XDG_CONFIG_HOME="$config"
rm -rf "$config"

german="$(printf 'DisableMUI=1\nFamilyLanguage=de-de')"
config=$(make_config_home "$german")
try_setup no-lang zenity "Bitte wählen Sie das Bild aus, das Sie laden möchten..." "" \
    -u LANG -u LC_ALL -u LC_MESSAGES XDG_CONFIG_HOME="$config"
rm -rf "$config"

# An empty LOCPATH: the Japanese locale is surely not installed.
config=$(make_config_home)
mkdir -p "$work/no-locales"
try_setup ja-missing zenity "読み込む画像を選択してください..." "保存する画像の名前を入力してください..." \
    -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8 LOCPATH="$work/no-locales" XDG_CONFIG_HOME="$config"
rm -rf "$config"

# PATH without zenity and kdialog.
config=$(make_config_home "$german")
mkdir -p "$work/no-programs"
try_setup no-dialog own "Bitte wählen Sie das Bild aus, das Sie laden möchten..." \
    "Bitte geben Sie den Namen ein, unter dem das Bild gespeichert werden soll..." \
    -u LANG -u LC_ALL -u LC_MESSAGES PATH="$work/no-programs" XDG_CONFIG_HOME="$config"
rm -rf "$config"

echo "screenshots: $scratch"
if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
