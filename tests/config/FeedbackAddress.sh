#!/usr/bin/env bash
# The configure step takes only an https address for the feedback service (https://host or
# https://host:port) and refuses everything else with its message.
# Usage: FeedbackAddress.sh SOURCE_DIR SCRATCH_DIR
set -uo pipefail
source_dir=$1
scratch=$2
failures=0

configure() {
    rm -rf "$scratch"
    cmake -S "$source_dir" -B "$scratch" -DLUMETTA_BUILD_TESTS=OFF -DLUMETTA_BUILD_BENCHMARKS=OFF \
        "-DLUMETTA_FEEDBACK_BASE_URL=$1" >"$scratch.log" 2>&1
}

for address in "http://feedback.lumetta.example" "ftp://feedback.lumetta.example" \
               "HTTP://feedback.lumetta.example" "feedback.lumetta.example" "https://" \
               "https://feedback.lumetta.example/" "https://feedback.lumetta.example/api" \
               "https://user@feedback.lumetta.example" " https://feedback.lumetta.example" \
               "http://127.0.0.1:8080"; do
    if configure "$address"; then
        echo "FAIL: \"$address\" was accepted"
        failures=$((failures + 1))
    elif ! grep -q "LUMETTA_FEEDBACK_BASE_URL must be an https address" "$scratch.log"; then
        echo "FAIL: \"$address\" was refused without the message:"
        cat "$scratch.log"
        failures=$((failures + 1))
    else
        echo "ok: \"$address\" refused"
    fi
done

# An https address with a port passes the check (the rest of the configure may run on).
if configure "https://feedback.lumetta.example:8443" \
   || ! grep -q "LUMETTA_FEEDBACK_BASE_URL must be" "$scratch.log"; then
    echo "ok: https with a port accepted"
else
    echo "FAIL: \"https://feedback.lumetta.example:8443\" was refused"
    failures=$((failures + 1))
fi

rm -rf "$scratch" "$scratch.log"
exit $((failures > 0))
