#!/usr/bin/env bash
# Installs what udptester needs on Debian 12, then configures and builds into
# build/. With --run (scripts/run.sh): only what building and running the
# program needs, and only the program is built. Without it: the tools of the
# tests and the benchmark too, and everything is built. Further packages may
# be named as arguments. Safe to run again: it installs only what is missing
# and rebuilds only what changed. It prints one line per step; what apt, cmake
# and the compiler print goes to build/setup.log, whose last lines it shows
# when a step fails. With UDPTESTER_WERROR=ON (as CI has it) every compiler
# warning is an error.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=ON
if [ "${1:-}" = --run ]; then
    tests=OFF
    shift
fi

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxcb1-dev
    fonts-nanum-coding qt6-translations-l10n  # the Hangul font; Qt's own words in Korean
)
test_packages=(
    libgtest-dev googletest
    xvfb xdotool x11-utils openbox imagemagick python3
    wmctrl dbus-daemon at-spi2-core python3-dbus  # end-to-end tests: polite close, texts read back
    desktop-file-utils appstream librsvg2-bin man-db file lintian  # install, package and icon checks
    xclip python3-gi  # end-to-end tests: the clipboard read back, the focus events of menus
    iproute2  # loopback up in the fixed-port tests' own network (cmake/own-network.sh)
)
[ "$tests" = OFF ] || packages+=("${test_packages[@]}")
packages+=("$@")

. scripts/lib.sh
start_log "$PWD/build/setup.log"
install_missing "${packages[@]}"

what="the program"
[ "$tests" = OFF ] || what="the program, its tests and the benchmark"
step "configuring build/ (cmake)" \
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUDPTESTER_TESTS=$tests \
        ${UDPTESTER_WERROR:+"-DUDPTESTER_WERROR=$UDPTESTER_WERROR"}
step "building $what in build/" cmake --build build --parallel
