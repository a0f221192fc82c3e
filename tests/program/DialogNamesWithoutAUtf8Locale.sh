#!/usr/bin/env bash
# The names that the real zenity gives back when the user's locale is not UTF-8: no LANG at all,
# LANG=C, LANG=POSIX, and LANG=en_GB.UTF-8 where that locale is not installed. Under each, Open of
# "Müller 写真.jpg" shows the photo, Save writes "-Müller 写真.png" and "Fotos für Oma/Möller.jpg"
# under exactly those names, and a Save into a folder named in Latin-1 is refused with an alert
# (support/DialogNames.sh says how).
# Usage: bash DialogNamesWithoutAUtf8Locale.sh <path-to-Lumetta> <scratch-folder>; screenshots go there.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/support/ProgramTestSupport.sh"
take_program_test_arguments "$@"
source "$(dirname "${BASH_SOURCE[0]}")/support/DialogNames.sh"

open_title="Please select the image you want to load..."
save_title="Please input the image name you want to save..."
mkdir -p "$names_work/no-locales"

try_names_under_locale no-lang "$open_title" "$save_title" Save
try_names_under_locale lang-c "$open_title" "$save_title" Save LANG=C
try_names_under_locale lang-posix "$open_title" "$save_title" Save LANG=POSIX
# An empty LOCPATH: en_GB.UTF-8 is surely not installed.
try_names_under_locale en-gb-missing "$open_title" "$save_title" Save LANG=en_GB.UTF-8 LOCPATH="$names_work/no-locales"

echo "screenshots: $scratch"
if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
