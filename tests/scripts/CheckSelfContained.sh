#!/usr/bin/env bash
# Checks scripts/check-self-contained.sh on small project trees made here: a tree whose files
# stay inside it passes, and each way of referring to a path outside it is flagged with the file
# and line that does.
# Usage: bash CheckSelfContained.sh <check-self-contained.sh> <scratch-folder>
set -u

check=${1:?the check script}
scratch=${2:?scratch folder}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Spelt in pieces so that this file does not trip the check it tests.
up=..
shared='/shar''ed/media'
work='/wor''k/'

# Files that stay inside the tree: a run of ".." that climbs no higher than the file's own folder
# or the project's root, and a photo, whose bytes are not read.
inside=(
    "README.md" "Build with scripts/run.sh, then see photos/."
    "tests/CMakeLists.txt" "add_test(COMMAND \${CMAKE_SOURCE_DIR}/photos/p.jpg)"
    "tests/program/Run.sh" "source \"\$here/$up/$up/scripts/x.sh\""
    "photos/p.jpg" "$up/$up/$up/$up/in-the-pixels"
)

# A fresh tree of "path" "content" pairs.
make_tree() {
    rm -rf "$scratch"
    mkdir -p "$scratch"
    while [ $# -gt 0 ]; do
        mkdir -p "$(dirname "$scratch/$1")"
        printf '%s\n' "$2" > "$scratch/$1"
        shift 2
    done
}

make_tree "${inside[@]}"
if output=$(bash "$check" "$scratch" 2>&1); then
    echo "ok: a tree that stays inside passes"
else
    fail "a tree that stays inside was flagged: $output"
fi

# Each case: the file that leads outside and its second line, which does.
flagged=(
    "notes.txt" "see $up/outside/photo.jpg"
    "tests/program/Run.sh" "source \"\$here/$up/$up/$up/scripts/x.sh\""
    "bench/CMakeLists.txt" "set(PHOTOS \${CMAKE_SOURCE_DIR}/$up/photos)"
    "scripts/run.sh" "exec \"\$root/$up/tools/run\""
    "engine/Paths.h" "// photos from ${shared}/portrait.jpg"
    "docs/setup.md" "clone into ${work}main first"
)

for ((i = 0; i < ${#flagged[@]}; i += 2)); do
    file=${flagged[i]} line=${flagged[i + 1]}
    make_tree "${inside[@]}" "$file" "first line"$'\n'"$line"
    if output=$(bash "$check" "$scratch" 2>&1); then
        fail "$file: \"$line\" passed"
    elif [[ "$output" != *"$file:2: $line"* ]]; then
        fail "$file: \"$line\" failed without naming its line: $output"
    else
        echo "ok: $file: \"$line\" flagged"
    fi
done

rm -rf "$scratch"
exit $((failures > 0))
