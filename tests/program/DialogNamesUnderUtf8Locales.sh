#!/usr/bin/env bash
# The names that the real zenity gives back under installed UTF-8 locales: C.UTF-8, and de_DE.UTF-8
# and ja_JP.UTF-8 made with localedef (the program and zenity then speak German or Japanese).
# Under each, Open of "Müller 写真.jpg" shows the photo, Save writes "-Müller 写真.png" and
# "Fotos für Oma/Möller.jpg" under exactly those names, and a Save into a folder named in Latin-1
# is refused with an alert (support/DialogNames.sh says how).
# Usage: bash DialogNamesUnderUtf8Locales.sh <path-to-Lumetta> <scratch-folder>; screenshots go there.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/support/ProgramTestSupport.sh"
take_program_test_arguments "$@"
source "$(dirname "${BASH_SOURCE[0]}")/support/DialogNames.sh"

locales="$names_work/locales"
make_locale "$locales" de_DE UTF-8
make_locale "$locales" ja_JP UTF-8

try_names_under_locale c-utf8 "Please select the image you want to load..." \
    "Please input the image name you want to save..." Save LANG=C.UTF-8
try_names_under_locale de-de "Bitte wählen Sie das Bild aus, das Sie laden möchten..." \
    "Bitte geben Sie den Namen ein, unter dem das Bild gespeichert werden soll..." Speichern \
    LANG=de_DE.UTF-8 LOCPATH="$locales"
try_names_under_locale ja-jp "読み込む画像を選択してください..." "保存する画像の名前を入力してください..." 保存 \
    LANG=ja_JP.UTF-8 LOCPATH="$locales"

echo "screenshots: $scratch"
if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
