#!/usr/bin/env bash
# Starts the real program on the current X display under each Chinese, Japanese, Korean and Thai
# locale, and with a user key file choosing each of those languages, and checks that the
# captions are drawn in that language: the caption column of the left panel, the title and the
# Locate Faces toggle must hold about as many text pixels as in the English start (Korean at least
# 70 %: its decorative families drew thin, scratchy captions), and the caption column must differ
# from the English one (Thai fonts carry no Thai name, and the UI stayed English). Under these
# locales fontconfig names a family in the local language first, a name JUCE cannot draw by: the
# panel then held only icons, checkboxes and sliders.
# Usage: bash CjkCaptions.sh <path-to-Lumetta> <scratch-folder>; screenshots go to the folder.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/support/ProgramTestSupport.sh"
take_program_test_arguments "$@"
rm -f "$scratch"/*.out

# Pixels of a crop that stand out from the panel background 1e1e1e: text, icons, outlines.
text_pixels() { # shot geometry
    convert "$1" -crop "$2" +repage -fuzz 12% -fill black -opaque '#1e1e1e' -fill white +opaque black \
        -colorspace Gray -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Starts the program with the given locale and key-file lines, waits for its window and leaves
# a screenshot in $scratch/<name>.png and the crops' counts in PANEL, TITLE and TOGGLE.
run_program() { # name lang config-lines
    local name=$1 lang=$2 lines=$3
    local config
    config=$(make_config_home "$lines")

    local pid wid
    if ! start_program_for_case "$name" "$scratch/$name.out" \
        -u LC_ALL -u LC_MESSAGES -u LC_CTYPE -u FC_LANG XDG_CONFIG_HOME="$config" LANG="$lang"; then
        rm -rf "$config"
        return 1
    fi

    window_layout "$wid"
    # The caption column starts right of the row icons and toggle boxes and ends above the
    # first slider.
    local panel="146x380+$((CX + 53))+$((CY + 135))"
    local title="$((CW - 2 * 140))x22+$((CX + 140))+$((Y + 3))"
    local toggle="120x30+$((RIGHT_PANEL + 60))+$((CY + 35))"

    # The first screen is painted once the message loop runs; give it time to settle.
    local shot="$scratch/$name.png"
    sleep 3
    import -window root "$shot"
    SHOT=$shot PANEL_CROP=$panel
    PANEL=$(text_pixels "$shot" "$panel")
    TITLE=$(text_pixels "$shot" "$title")
    TOGGLE=$(text_pixels "$shot" "$toggle")
    echo "$name (LANG=$lang${lines:+, key file: ${lines//$'\n'/ }}): $PANEL caption pixels in the left panel, $TITLE in the title, $TOGGLE in the Locate Faces toggle"

    xdotool mousemove --sync "$CLOSE_X" "$CLOSE_Y" click 1
    expect_clean_exit "$pid" "$name" "$scratch/$name.out"
    rm -rf "$config"
    return 0
}

# At least `percent` per cent of the English figure.
at_least() { # what got english percent
    if ! [ "$2" -ge $(($3 * $4 / 100)) ] 2>/dev/null; then
        fail "$1: $2 text pixels, English has $3 (at least $4% expected)"
    fi
}

if ! run_program english en_US.UTF-8 ""; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
ENGLISH_PANEL=$PANEL ENGLISH_TITLE=$TITLE ENGLISH_TOGGLE=$TOGGLE
ENGLISH_SHOT=$SHOT ENGLISH_PANEL_CROP=$PANEL_CROP
if [ "$ENGLISH_PANEL" -lt 600 ] || [ "$ENGLISH_TITLE" -lt 300 ] || [ "$ENGLISH_TOGGLE" -lt 100 ]; then
    fail "english: too few text pixels to compare with; has the layout changed?"
fi

# The smallest share of the English caption pixels each language must reach, in per cent.
# Korean needs a plain family for that (the decorative ones reached 47 %). Thai letters are small
# for their line height (tall marks above and below) and its captions short.
minimum_share() { # lang-or-tag
    case $1 in
        ko*) echo 70 ;;
        th*) echo 40 ;;
        *) echo 35 ;;
    esac
}

check_language() { # name lang config-lines
    local name=$1 language=$2 share
    if [ -n "$3" ]; then language=${3#*FamilyLanguage=}; fi
    share=$(minimum_share "$language")
    if run_program "$@"; then
        at_least "$name: left panel captions" "$PANEL" "$ENGLISH_PANEL" "$share"
        at_least "$name: title" "$TITLE" "$ENGLISH_TITLE" "$share"
        at_least "$name: Locate Faces toggle" "$TOGGLE" "$ENGLISH_TOGGLE" "$share"
        local differing
        differing=$(differing_pixels "$SHOT" "$PANEL_CROP" "$ENGLISH_SHOT" "$ENGLISH_PANEL_CROP" 12%)
        echo "$name: $differing pixels of the caption column differ from English"
        at_least "$name: caption column differing from English (an English UI?)" "$differing" "$ENGLISH_PANEL" 50
    fi
}

for locale in ja_JP zh_CN zh_TW ko_KR th_TH; do
    check_language "locale-$locale" "$locale.UTF-8" ""
done

for tag in ja-jp zh-cn zh-tw ko-kr th-th; do
    check_language "key-file-$tag" en_US.UTF-8 "DisableMUI=1
FamilyLanguage=$tag"
done

echo "screenshots: $scratch"
if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
