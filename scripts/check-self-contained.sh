#!/usr/bin/env bash
# Fails when a file of the project refers to a path outside it: a user's clone has nothing beside
# the project, so every photo, script and source it reads must lie inside. Caught: the folder that
# once held the shared photos beside the project, this machine's work folder, and any run of ".."
# that climbs above the project from the file's own folder (or from the root, after
# CMAKE_SOURCE_DIR or a script's $root).
# Usage: scripts/check-self-contained.sh [project folder]
set -euo pipefail
root="$(cd "${1:-"$(dirname "$0")/.."}" && pwd)"
cd "$root"

if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    mapfile -t files < <(git ls-files)
else # an unpacked archive: every file but the build folders
    mapfile -t files < <(find . -type f -not -path './build*' -not -path './.git/*' | sed 's|^\./||')
fi
mapfile -t texts < <(printf '%s\n' "${files[@]}" | grep -vE '\.(jpg|jpeg|png|pathdata)$')

# Spelt in pieces so that this file does not match itself.
export NEIGHBOUR='\.\./shar''ed|/shar''ed/media|(^|[^A-Za-z0-9_])/wor''k/'
awk '
FNR == 1 { depth = gsub (/\//, "/", FILENAME) }
{
    if ($0 ~ ENVIRON["NEIGHBOUR"]) { print FILENAME ":" FNR ": " $0; bad = 1; next }
    rest = $0
    while (match (rest, /(^|[^A-Za-z0-9_.%])(\.\.\/)*\.\.([\/"'"'"' \t)]|$)/)) {
        run = substr (rest, RSTART, RLENGTH)
        before = substr (rest, 1, RSTART)
        climbs = gsub (/\.\./, "", run)
        base = (before ~ /(CMAKE_SOURCE_DIR|PROJECT_SOURCE_DIR|root)\}?"?\/?$/) ? 0 : depth
        if (climbs > base) { print FILENAME ":" FNR ": " $0; bad = 1; break }
        rest = substr (rest, RSTART + RLENGTH)
    }
}
END { exit bad }' "${texts[@]}" || {
    echo "These lines lead outside the project, which a clone of it alone does not have." >&2
    exit 1
}
echo "No file refers to a path outside the project (${#texts[@]} files read)."
