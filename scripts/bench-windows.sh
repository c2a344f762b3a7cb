#!/usr/bin/env bash
# The window under a paced stream of datagrams, side by side: the Windows
# udptester.exe under Wine against the Linux build/udptester (Qt), on one
# private desktop (bench/process/paced_window_bench.py): how many datagrams
# were answered, and the CPU of the window thread and of the whole process.
# Builds both programs first (the exe for 64-bit Windows, as
# scripts/test-windows.sh does) and runs in a network namespace of its own,
# where port 9999 is free, where the system allows one. Arguments go to the
# benchmark, e.g. --runs 5, --rate 2000, or --exe LABEL=PATH (more than one
# to compare exes).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/lib.sh
install_missing iproute2 mingw-w64 g++-mingw-w64-x86-64-posix googletest wine64 xvfb openbox x11-utils \
    fonts-nanum-coding

cmake -S . -B build/windows-x86_64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DUDPTESTER_GTEST_SOURCE=/usr/src/googletest >/dev/null
cmake --build build/windows-x86_64 --parallel --target udptester

bench=(bash -c 'ip link set lo up 2>/dev/null || true; exec /usr/bin/python3 -B bench/process/paced_window_bench.py "$@"' bench "$@")
if unshare -n true 2>/dev/null; then
    exec unshare -n "${bench[@]}"
elif unshare -rn true 2>/dev/null; then
    exec unshare -rn "${bench[@]}"
fi
echo "no network namespace available; the benchmark needs port 9999 of this machine's network free" >&2
exec /usr/bin/python3 -B bench/process/paced_window_bench.py "$@"
