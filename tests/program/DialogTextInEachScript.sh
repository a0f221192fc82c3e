#!/usr/bin/env bash
# Starts the real program under a window manager with a 30-pixel desktop panel on screens of
# 1024 x 600 and 800 x 600 (a virtual X server of its own each), under LANG=ja_JP.UTF-8,
# zh_CN.UTF-8 and th_TH.UTF-8 (made with localedef) and in English, with a stand-in file dialog.
# Opens a name that is not UTF-8 (the refusal), saves under a long Japanese .bmp name (the save
# failure) and over an existing file with a long Japanese name (the replace question, answered
# with Escape under Japanese and Chinese, which must write nothing, else with Return), then opens
# the feedback form and the About box. Chinese, Japanese and Thai have no spaces to break lines at:
# each alert's and the form's edges must stay plain, no text running into them (the About box's
# text scrolls in an editor that reaches near its edge: it is only opened, shown and closed).
# Usage: bash DialogTextInEachScript.sh <path-to-Lumetta> <scratch-folder>; screenshots go there.
set -u

binary=${1:?path to the program}
scratch=${2:?scratch folder}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/support/ProgramTestSupport.sh"

[ -n "${3:-}" ] || run_on_each_screen "$here/DialogTextInEachScript.sh" "1024x600 bottom" "800x600 top"

screen=$3 edge=$4
source "$here/support/WindowManager.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stand_in="$work/stand-in" files="$work/files" locales="$work/locales"
mkdir -p "$stand_in" "$files" "$locales"

for locale in ja_JP zh_CN th_TH; do
    if ! localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8" 2> "$work/localedef.err"; then
        cat "$work/localedef.err" >&2
        echo "localedef could not make $locale.UTF-8 (the package locales brings the sources)" >&2
        exit 1
    fi
done

long="家族旅行の写真_京都の清水寺と嵐山で撮った思い出の一枚_最終版"

write_answering_stand_in "$stand_in"

shot() { import -window root "$scratch/$screen-$label-$1.png"; echo "$scratch/$screen-$label-$1.png"; }

# Checks the edges of a dialog (the shot is taken again for up to 10 s until they are plain, as a
# busy machine may paint late), then closes it with the key.
check_dialog() { # what window-id edges closing-key
    local what=$1 name dialog_shot side tries=0 running_into
    name=$(xdotool getwindowname "$2")
    read_window "$2"
    echo "$screen $label: $what ${WW}x$WH at $WX,$WY"
    expect_in_work_area "$screen $label $what"
    while :; do
        sleep 0.5
        dialog_shot=$(shot "$what")
        running_into=
        for side in $3; do edge_is_plain "$dialog_shot" "$side" || running_into+=" $side"; done
        tries=$((tries + 1))
        [ -z "$running_into" ] || [ $tries -ge 20 ] && break
    done
    for side in $running_into; do fail "$screen $label $what: text runs into its $side edge ($dialog_shot)"; done
    xdotool windowfocus --sync "$2" key "$4" 2> /dev/null
    wait_until_gone "^$name\$" || fail "$screen $label $what: $4 did not close it ($(shot "$what-still-up"))"
}

try_language() { # label LANG open-title save-title feedback-title about-title replace-answer
    label=$1
    local lang=$2 open=$3 save=$4 feedback=$5 about=$6 answer=$7 id
    rm -f "$files"/*
    : > "$files/$long.JPG"
    printf '%s\n' "(null)" "$files/$long.bmp" "$files/$long" > "$stand_in/answers"

    if ! start_program_on_desktop PATH="$stand_in:$PATH" LANG="$lang" LOCPATH="$locales"; then return; fi
    sleep 2

    id=$(window_after_dialog $((CY + 170 + 17)) "^$open\$")
    if [ -z "$id" ]; then fail "$screen $label: a name that is not UTF-8 was not refused"
    else check_dialog not-utf8 "$id" "left right" Return; fi

    id=$(window_after_dialog $((CY + 205 + 17)) "^$save\$")
    if [ -z "$id" ]; then fail "$screen $label: saving under a .bmp name showed no alert"
    else check_dialog save-failed "$id" "left right" Return; fi

    # The question has its icon at the left: only its right edge is plain. Escape answers it with
    # Cancel, which writes nothing; Return with OK.
    id=$(window_after_dialog $((CY + 205 + 17)) "^$save\$")
    if [ -z "$id" ]; then fail "$screen $label: saving over an existing file asked nothing"
    else
        check_dialog replace "$id" right "$answer"
        sleep 1
        if [ "$answer" = Escape ] && [ "$(ls -A "$files")" != "$long.JPG" -o -s "$files/$long.JPG" ]; then
            fail "$screen $label: Escape on the replace question wrote: $(ls -lA "$files")"
        fi
    fi

    scroll_left_panel_down
    id=$(open_from_row $((PANEL_BOTTOM - 35 - 17)) "^$feedback\$")
    if [ -z "$id" ]; then fail "$screen $label: the Feedback row opened no form"
    else check_dialog feedback-form "$id" right Escape; fi

    id=$(open_from_row $((PANEL_BOTTOM - 17)) "^$about\$")
    if [ -z "$id" ]; then fail "$screen $label: the About row opened no box"
    else check_dialog about "$id" "" Escape; fi

    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -rf "$config"
}

start_desktop "$edge"

try_language ja ja_JP.UTF-8 開く 保存 フィードバックをお送りください。 バージョン情報 Escape
try_language zh-cn zh_CN.UTF-8 打开 保存 请向我们发送反馈。 关于 Escape
try_language th th_TH.UTF-8 เปิด บันทึก โปรดส่งคำติชมถึงเรา เกี่ยวกับ Return
try_language en en_US.UTF-8 Open Save 'Please Send the feedback\.' About Return

end_desktop_case
