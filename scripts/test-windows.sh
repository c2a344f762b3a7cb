#!/usr/bin/env bash
# Builds the core and its unit tests, and the Win32 window and the Windows
# program udptester.exe, for 64- and 32-bit Windows with MinGW-w64 (static
# runtime) and runs the tests under Wine through ctest: the unit tests, and
# the program end to end under Xvfb and openbox. Installs what it needs on
# Debian 12 first: the cross compilers, Debian's googletest source, Wine for
# both architectures, and the X server, window manager, X tools and Korean
# font of the end-to-end test. The builds also make the downloads
# (scripts/package-windows.sh), which the test windows_package checks.
#
# Every architecture's tests run in a network namespace of their own (where
# the system allows one), with their own Wine prefix and Wine server in a
# temporary folder: Wine's sockets live in the namespace its server started
# in, so the server is started there, kept alive for the run, and ended after.
# Set-up and builds print one line per step, their tools' output going to
# build/setup-windows.log; the tests print ctest's own output.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

packages=(
    "${windows_build_packages[@]}" iproute2
    wine64 wine32:i386
    xvfb openbox x11-utils imagemagick fonts-nanum-coding  # the window end to end
    locales  # the Korean locale the Wine tests compile for a prefix of their own
)

# Runs its arguments in a fresh network namespace with only loopback up: as
# root directly, otherwise inside a user namespace; where neither is allowed,
# in the machine's own network.
in_namespace() {
    if unshare -n true 2>/dev/null; then
        unshare -n "$@"
    elif unshare -rn true 2>/dev/null; then
        unshare -rn "$@"
    else
        echo "no network namespace available; the tests share this machine's network" >&2
        "$@"
    fi
}

run_tests() {
    local arch=$1 loader=/usr/lib/wine/wine64 scratch rc=0
    [ "$arch" = i686 ] && loader=/usr/lib/wine/wine
    scratch=$(mktemp -d)
    in_namespace env WINEPREFIX="$scratch/prefix" UDPTESTER_WINE="$loader" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=d" \
        bash -c '
            set -u
            ip link set lo up 2>/dev/null || true
            # The server and the prefix come up with their output going
            # nowhere: Wine processes that inherit a test'\''s pipes keep
            # ctest waiting for them.
            /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
            "$UDPTESTER_WINE" wineboot -i </dev/null >/dev/null 2>&1
            ctest --test-dir "$1" --output-on-failure --timeout 120 -j "$(nproc)"
            rc=$?
            /usr/lib/wine/wineserver -k 2>/dev/null
            /usr/lib/wine/wineserver -w 2>/dev/null
            exit $rc
        ' run "build/windows-$arch" || rc=$?
    rm -rf "$scratch"
    return $rc
}

# Each part says how long it took, counted from the end of the one before.
since=$SECONDS
took() {
    echo "-- $1 took $((SECONDS - since))s"
    since=$SECONDS
}

start_log "$PWD/build/setup-windows.log"
install_missing "${packages[@]}"
took "installing"
for arch in "${windows_arches[@]}"; do
    build_windows "$arch" "udptester.exe, its tests and the download"
    check_static "$arch"
    took "building for $arch"
done
status=0
for arch in "${windows_arches[@]}"; do
    echo "== tests for $arch Windows under Wine"
    run_tests "$arch" || status=1
    took "the tests for $arch"
done
exit $status
