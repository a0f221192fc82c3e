#!/usr/bin/env bash
# Checks the program tests' screenshot comparison (differing_pixels) on pictures made here: it
# counts the pixels that differ, and when a screenshot or a crop is missing, cut short or of
# another size it prints no count at all, so that a test waiting for "0 pixels changed" fails
# instead of passing on a screenshot that was never taken.
# Usage: bash DifferingPixelsCheck.sh <scratch-folder>
set -u

scratch=${1:?scratch folder}
source "$(dirname "${BASH_SOURCE[0]}")/ProgramTestSupport.sh"
mkdir -p "$scratch"
rm -f "$scratch"/*.png

# A dark 300 x 200 screenshot and one with a 10 x 10 wheat square in it; a dark and a wheat one of
# 1500 x 1000, whose count compare prints as 1.5e+06.
convert -size 300x200 xc:'#282828' "$scratch/plain.png"
convert "$scratch/plain.png" -fill '#f5deb3' -draw 'rectangle 50,40 59,49' "$scratch/square.png"
convert -size 1500x1000 xc:'#282828' "$scratch/large.png"
convert -size 1500x1000 xc:'#f5deb3' "$scratch/wheat.png"
echo "not a picture" > "$scratch/broken.png"

# What differing_pixels prints, then ":failed" when it returns non-zero.
outcome() {
    local printed
    printed=$(differing_pixels "$@" 2>/dev/null) && echo "$printed" || echo "$printed:failed"
}

expect() { # what expected shot1 crop1 shot2 crop2 [fuzz]
    local what=$1 expected=$2 got
    shift 2
    got=$(outcome "$@")
    if [ "$got" = "$expected" ]; then
        echo "$what: $got"
    else
        fail "$what: got \"$got\", expected \"$expected\""
    fi
}

expect "alike" 0 "$scratch/plain.png" 100x40+0+0 "$scratch/square.png" 100x40+0+0 0%
expect "a square changed" 100 "$scratch/plain.png" 300x200+0+0 "$scratch/square.png" 300x200+0+0 0%
expect "two crops of one shot" 100 "$scratch/square.png" 20x20+45+35 "$scratch/square.png" 20x20+145+35
expect "all of a large shot" 1500000 "$scratch/large.png" 1500x1000+0+0 "$scratch/wheat.png" 1500x1000+0+0
expect "a screenshot that was not taken" ":failed" "$scratch/plain.png" 300x200+0+0 "$scratch/gone.png" 300x200+0+0
expect "a screenshot that is no picture" ":failed" "$scratch/broken.png" 300x200+0+0 "$scratch/plain.png" 300x200+0+0
expect "a crop outside the screenshot" ":failed" "$scratch/plain.png" 20x20+400+0 "$scratch/plain.png" 20x20+0+0
expect "a crop cut short by the edge" ":failed" "$scratch/plain.png" 50x50+0+0 "$scratch/plain.png" 50x50+280+0
expect "crops of two sizes" ":failed" "$scratch/plain.png" 20x20+0+0 "$scratch/square.png" 40x40+40+30

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
