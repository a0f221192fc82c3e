# Shared by the program tests of the names that the real zenity gives back (sourced, not run; after
# ProgramTestSupport.sh and take_program_test_arguments).
#
# try_names_under_locale starts the real program with the real zenity under one locale, in a home
# folder of its own whose Pictures folder holds "Müller 写真.jpg" and a folder "Fotos für Oma", which
# holds a folder whose name is the Latin-1 bytes of "Alté". xdotool types into zenity as a user does:
#  - Open: the full path of "Müller 写真.jpg"; the photo must be shown.
#  - Save, which starts in Pictures, where the photo was opened: "-Müller 写真.png" (a leading dash).
#  - Save again: "Fotos für Oma/Möller.jpg" (into an accented folder).
#  - Save again, which starts in "Fotos für Oma", where the last one was saved: into the Latin-1
#    folder, listed first there, "Möller.png". zenity cannot give that path back as UTF-8: the
#    program must refuse it with an alert titled as Save is, and write nothing.
# Then the folders must hold exactly the names typed, byte for byte (ls -b is printed), and nothing
# else: under the C locale zenity printed "M?ller ??.png" and Save wrote that.

names_work=$(mktemp -d)
trap 'rm -rf "$names_work"' EXIT

names_photo=$(test_photo test_oneface_hopper.jpg) || exit 1
if ! command -v zenity > /dev/null; then
    echo "zenity is not installed (scripts/install-deps.sh brings it)" >&2
    exit 1
fi

names_click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.3; }

# Makes a locale from the installed sources into the given folder (for LOCPATH); ends the test when
# it cannot (the package locales brings the sources).
make_locale() { # folder input charset
    mkdir -p "$1"
    if ! localedef -i "$2" -f "$3" "$1/$2.$3" 2> "$names_work/localedef.err"; then
        cat "$names_work/localedef.err" >&2
        echo "localedef could not make $2.$3 (the package locales brings the sources)" >&2
        exit 1
    fi
}

# Clicks the Save row until the Save dialog shows (a run under way refuses Save); prints its id.
names_open_save_dialog() { # save-title
    local tries=0 chooser=""
    while [ -z "$chooser" ] && [ $tries -lt 36 ]; do
        names_click $((CX + 60)) $((CY + 222))
        chooser=$(window_named "$1" 50)
        tries=$((tries + 1))
    done
    echo "$chooser"
}

# Types a name into zenity's Save dialog and presses Return.
names_type_into_save_dialog() { # chooser name shot
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y)=')"
    xdotool windowfocus --sync "$1"
    names_click $((X + 500)) $((Y + 26)) # the name box
    # Typed over what is there (GTK may have put a listed file's name in), and given time for
    # GTK's completion, which would take a Return that comes at once.
    xdotool key ctrl+a
    xdotool type --delay 40 -- "$2"
    sleep 1
    import -window root "$3"
    xdotool key Return
}

# Names one visible window other than the given one (an alert), or nothing.
names_other_window() { # window-id
    local id
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        if [ "$id" != "$1" ]; then xdotool getwindowname "$id"; return; fi
    done
}

# Fails when an alert is up, and closes it so that the next steps can go on.
names_expect_no_alert() { # label wid what
    local other
    other=$(names_other_window "$2")
    if [ -n "$other" ]; then
        import -window root "$scratch/$1-unexpected-alert.png"
        fail "$1: after $3 a window \"$other\" is up ($1-unexpected-alert.png)"
        xdotool windowfocus --sync "$(window_named "$other" 10)" key Return
        sleep 0.5
    fi
}

# Waits up to 30 s for a file to exist with some content.
names_wait_for_file() { # path
    local waited=0
    while [ ! -s "$1" ] && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
    [ -s "$1" ]
}

try_names_under_locale() { # label open-title save-title save-alert-title env-args...
    local label=$1 open_title=$2 save_title=$3 alert_title=$4
    shift 4
    local home="$names_work/$label-home" out="$scratch/$label-program.out"
    local pictures="$home/Pictures"
    local oma="$pictures/Fotos für Oma"
    local latin1="$oma/Alt"$'\xe9'
    mkdir -p "$latin1"
    cp "$names_photo" "$pictures/Müller 写真.jpg"
    local config
    config=$(make_config_home)

    local pid wid
    if ! start_program_for_case "$label" "$out" -u LANG -u LC_ALL -u LC_MESSAGES -u LC_CTYPE -u LANGUAGE -u LOCPATH \
        HOME="$home" XDG_CONFIG_HOME="$config" "$@"; then
        rm -rf "$config"
        return
    fi
    window_layout "$wid"
    local left_view_crop="${VW}x400+$LEFT_VIEW+$((CY + 100))"
    sleep 5
    xdotool mousemove --sync $((CX + 100)) $((CY + 5))
    import -window root "$scratch/$label-before.png"

    # Open: a path typed from '/' goes into zenity's location box.
    names_click $((CX + 60)) $((CY + 187))
    local chooser
    chooser=$(window_named "$open_title")
    if [ -z "$chooser" ]; then
        import -window root "$scratch/$label-no-open-dialog.png"
        fail "$label: Open showed no zenity titled \"$open_title\""
    else
        sleep 1
        xdotool windowfocus --sync "$chooser"
        xdotool type --delay 40 "$pictures/Müller 写真.jpg"
        sleep 0.5
        import -window root "$scratch/$label-open-dialog.png"
        xdotool key Return
        local opened
        opened=$(wait_for_opened_photo "$open_title" "$scratch/$label-before.png" "$left_view_crop" "$label")
        echo "$label: left view, $opened pixels differ from the sample photo"
        if ! [ "${opened:-0}" -gt 10000 ] 2>/dev/null; then fail "$label: the photo \"Müller 写真.jpg\" is not shown"; fi
        # Not an alert over the view ("This is an invalid image." about the good photo).
        names_expect_no_alert "$label" "$wid" "Open"
    fi

    # Save twice: in Pictures, then into the accented folder.
    local name saves=0
    for name in "-Müller 写真.png" "Fotos für Oma/Möller.jpg"; do
        chooser=$(names_open_save_dialog "$save_title")
        if [ -z "$chooser" ]; then
            import -window root "$scratch/$label-no-save-dialog.png"
            fail "$label: Save showed no zenity titled \"$save_title\""
            continue
        fi
        sleep 1
        names_type_into_save_dialog "$chooser" "$name" "$scratch/$label-save-dialog-$((++saves)).png"
        if ! names_wait_for_file "$pictures/$name"; then fail "$label: nothing was saved as \"$name\" in Pictures"; fi
        sleep 0.5
        names_expect_no_alert "$label" "$wid" "saving \"$name\""
    done

    # Save into the Latin-1 folder, the only folder where Save starts now and listed first.
    chooser=$(names_open_save_dialog "$save_title")
    if [ -z "$chooser" ]; then
        fail "$label: the third Save showed no zenity"
    else
        sleep 1
        eval "$(xdotool getwindowgeometry --shell "$chooser" | grep -E '^(X|Y)=')"
        xdotool windowfocus --sync "$chooser"
        xdotool mousemove --sync $((X + 300)) $((Y + 137)) click --repeat 2 --delay 100 1
        sleep 1
        names_type_into_save_dialog "$chooser" "Möller.png" "$scratch/$label-save-dialog-latin1.png"
        local alert
        alert=$(window_named "$alert_title" 100)
        sleep 0.5
        import -window root "$scratch/$label-refused.png"
        if [ -z "$alert" ]; then
            fail "$label: a Save into a folder named in Latin-1 showed no alert titled \"$alert_title\""
        else
            xdotool windowfocus --sync "$alert" key Return
            sleep 0.5
            if window_is_up "$alert_title"; then fail "$label: the alert did not go on Return"; fi
        fi
    fi

    echo "$label: ls -b of Pictures, then of Fotos für Oma:"
    (cd "$pictures" && LC_ALL=C.UTF-8 ls -b)
    (cd "$oma" && LC_ALL=C.UTF-8 ls -b)
    local expected
    for expected in "$pictures/Müller 写真.jpg" "$pictures/-Müller 写真.png" "$oma/Möller.jpg"; do
        if [ ! -f "$expected" ]; then fail "$label: \"$expected\" is missing"; fi
    done
    if [ "$(ls -A "$pictures" | wc -l)" -ne 3 ]; then fail "$label: Pictures holds other names than those typed"; fi
    if [ "$(ls -A "$oma" | wc -l)" -ne 2 ]; then fail "$label: Fotos für Oma holds other names than those typed"; fi
    if [ -n "$(ls -A "$latin1")" ]; then fail "$label: something was written into the folder named in Latin-1"; fi
    if grep -q "chooser is shown instead" "$out"; then fail "$label: zenity failed and the program's own chooser was shown"; cat "$out" >&2; fi

    window_layout "$wid"
    names_click "$CLOSE_X" "$CLOSE_Y"
    expect_clean_exit "$pid" "$label" "$out"
    rm -rf "$config"
}
