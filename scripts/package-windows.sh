#!/usr/bin/env bash
# Builds the Windows downloads, one zip per architecture:
# build/udptester-VERSION-windows-x86_64.zip and ...-i686.zip, each holding
# udptester.exe (stripped, statically linked: it needs no DLL beside the
# system's), LICENSE.txt and README.txt (Korean and English). They come from
# the same cross builds that scripts/test-windows.sh tests (build/windows-*,
# whose test windows_package checks the zips). Installs the cross compilers
# first where they are missing; the tools' output goes to
# build/package-windows.log.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

start_log "$PWD/build/package-windows.log"
install_missing "${windows_build_packages[@]}"
for arch in "${windows_arches[@]}"; do
    dir=build/windows-$arch
    build_windows "$arch" "udptester.exe and its zip" windows_zip
    check_static "$arch"
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$dir/CMakeCache.txt")
    zip=udptester-$version-windows-$arch.zip
    cp "$dir/data/windows/$zip" build/
    echo "made build/$zip ($(stat -c %s "build/$zip") bytes)"
done
