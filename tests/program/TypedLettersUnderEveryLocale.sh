#!/usr/bin/env bash
# Types "A山田 Jörg Z" into the Feedback form's Name field of the real program, on a desktop with a
# window manager and a panel, under locales whose character type is not UTF-8 or not installed
# (no LANG at all; LANG=en_US.UTF-8 where it is not installed; LC_ALL=C over an installed
# ja_JP.UTF-8) and under an installed Japanese one, and reads the field back through the
# clipboard (Ctrl+A, Ctrl+C): every letter must be there. The UI's language stays the one the
# locale names: English in the first three, Japanese in the last.
# Usage: bash TypedLettersUnderEveryLocale.sh <path-to-Lumetta> <scratch-folder>; screenshots go there.
set -u

binary=${1:?path to the program}
scratch=${2:?scratch folder}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/support/ProgramTestSupport.sh"

[ -n "${3:-}" ] || run_on_each_screen "$here/TypedLettersUnderEveryLocale.sh" "1024x600 bottom"

screen=$3 edge=$4
source "$here/support/WindowManager.sh"

typed="A山田 Jörg Z"
english_title='^Please Send the feedback\.$'
japanese_title='^フィードバックをお送りください。$'

# Locales for LOCPATH: an installed ja_JP.UTF-8, and a folder with none at all.
locales=$(mktemp -d)
mkdir -p "$locales/none"
if ! localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8"; then
    echo "localedef could not make ja_JP.UTF-8 (package locales)" >&2
    exit 1
fi

shot() { import -window root "$scratch/$1.png"; echo "$scratch/$1.png"; }

# Scrolls the left panel to its end and clicks the Feedback row until the form shows; prints its id.
open_feedback_form() { # title-pattern
    local form="" tries=0
    xdotool mousemove --sync $((CX + 100)) $((CY + CH / 2))
    for _ in $(seq 1 30); do xdotool click 5; sleep 0.05; done
    local panel_bottom=$((CY + (CH < 765 ? CH : 765)))
    while [ -z "$form" ] && [ $tries -lt 3 ]; do
        xdotool mousemove --sync $((CX + 60)) $((panel_bottom - 35 - 17)) click 1
        form=$(wait_for_window "$1" 20)
        tries=$((tries + 1))
    done
    echo "$form"
}

# One locale: starts the program under it, types into the Name field and reads the field back.
try_locale() { # label title-pattern env-arguments...
    local label=$1 title=$2 form left top right bottom name_y got
    shift 2
    config=$(make_config_home)
    if ! start_program_for_case "$label" "$scratch/$label.out" "$@" XDG_CONFIG_HOME="$config"; then
        rm -rf "$config"
        return
    fi
    window_layout "$wid"
    sleep 1
    form=$(open_feedback_form "$title")
    if [ -z "$form" ]; then
        fail "$label: the Feedback row opened no form titled $title (the UI language changed?)"
    else
        sleep 1
        read_window "$form"
        if ! read -r left top right bottom < <(first_white_box "$(shot "$label-form")"); then
            fail "$label: no e-mail editor in the form"
        else
            # The Name row lies under the e-mail row, which is as high as its editor and 2 pixels
            # above and below it.
            name_y=$(((top + bottom) / 2 + bottom - top + 5))
            xdotool mousemove --sync $(((left + right) / 2)) "$name_y" click 1
            sleep 0.3
            xdotool type --delay 120 "$typed"
            sleep 0.5
            shot "$label-typed" > /dev/null
            xdotool key ctrl+a
            xdotool key ctrl+c
            sleep 0.5
            got=$(timeout 10 xclip -o -selection clipboard 2>/dev/null)
            echo "$label: the Name field holds \"$got\""
            [ "$got" = "$typed" ] || fail "$label: typed \"$typed\", the Name field holds \"$got\""
        fi
        xdotool key Escape
        wait_until_gone "$title" || fail "$label: Escape did not close the form"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -rf "$config"
}

if ! start_window_manager 30 "$edge"; then
    fail "$screen: the window manager published no work area without the panel"
else
    unset_all="-u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANG -u LANGUAGE -u LOCPATH"
    # shellcheck disable=SC2086
    try_locale no-lang "$english_title" $unset_all
    # shellcheck disable=SC2086
    try_locale en-us-not-installed "$english_title" $unset_all LANG=en_US.UTF-8 LOCPATH="$locales/none"
    # shellcheck disable=SC2086
    try_locale lc-all-c "$english_title" $unset_all LC_ALL=C LANG=ja_JP.UTF-8 LOCPATH="$locales"
    # shellcheck disable=SC2086
    try_locale ja-jp "$japanese_title" $unset_all LANG=ja_JP.UTF-8 LOCPATH="$locales"
fi

stop_window_manager
rm -rf "$locales"
if [ $failures -ne 0 ]; then
    echo "$screen: $failures check(s) failed" >&2
    exit 1
fi
echo "$screen: all checks passed"
