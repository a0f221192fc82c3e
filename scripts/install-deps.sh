#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need. Run as root.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# zenity is the desktop's native file dialog that Open and Save show. fonts-nanum gives Korean a
# plain UI family in .ttf files (fonts-alee's are decorative; Noto CJK comes only as .ttc, which
# the framework's font scan does not read). xprop (x11-utils) publishes a desktop panel's work
# area on the bare X server of a program test; openbox is the window manager of the program tests
# that run the program as a desktop would. locales brings the sources from which the tests make
# the locales they run under (localedef), and with libc-l10n the C library's own texts in the UI
# languages. xclip reads back what a program test typed into the program. xsettingsd gives a
# program test's desktop a display scale of 2, as a desktop's settings daemon would. libicu-dev
# finds where lines of text may break (Chinese, Japanese and Thai have no spaces between words).
$SUDO apt-get -o DPkg::Lock::Timeout=600 update
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
  g++ cmake ninja-build pkg-config ccache juce-modules-source libcurl4-openssl-dev libxcursor-dev \
  libx11-dev libxinerama-dev libxrandr-dev libxext-dev libfreetype-dev libfontconfig-dev libopencv-dev \
  libdlib-dev libblas-dev liblapack-dev libjpeg-dev libpng-dev libtiff-dev zlib1g-dev libgtest-dev libgmock-dev \
  libbenchmark-dev xvfb xauth xdotool xclip x11-utils imagemagick fonts-dejavu-core fonts-vlgothic fonts-alee \
  fonts-arphic-gbsn00lp fonts-arphic-bsmi00lp fonts-thai-tlwg fonts-nanum zenity openbox locales \
  xsettingsd libicu-dev
