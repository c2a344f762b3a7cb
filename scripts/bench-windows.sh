#!/usr/bin/env bash
# The window under streams of datagrams, side by side in one run: the
# Windows udptester.exe under Wine, a bare Winsock recvfrom/sendto loop under
# the same Wine (bench/winsock/bare_loop.cpp, the floor) and the Linux
# build/udptester (Qt), on one private desktop
# (bench/process/paced_window_bench.py): 1,000/s, 10,000/s and a flood, the
# sender on a CPU of its own; how many datagrams were answered, the CPU of
# the window thread, of the whole process and of the Wine server, and under
# the flood whether the window still answers its messages. Builds the
# programs first (the exe for 64-bit Windows, as scripts/test-windows.sh
# does) and runs in a network namespace of its own, where port 9999 is free,
# where the system allows one. The CPUs it may use are the placement: run it
# as e.g. `taskset -c 3-5 scripts/bench-windows.sh` (sender on 5, programs
# and Wine server on 3-4). Arguments go to the benchmark, e.g. --runs 5,
# --streams 1000,flood, --seconds 10, or --exe LABEL=PATH (more than one to
# compare exes, build/windows-i686/udptester.exe among them). With
# --long-lines first: bench/process/long_line_bench.py instead (8 KB
# datagrams of one line, and Memo3 set to one long line), e.g.
# `scripts/bench-windows.sh --long-lines --exe new=PATH --exe old=PATH`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/lib.sh
install_missing iproute2 mingw-w64 g++-mingw-w64-x86-64-posix googletest wine64 xvfb openbox x11-utils \
    fonts-nanum-coding

dir=build/windows-x86_64
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DUDPTESTER_GTEST_SOURCE=/usr/src/googletest >/dev/null
cmake --build "$dir" --parallel --target udptester formdriver
bare=$dir/bare_winsock_loop.exe
if [ ! "$bare" -nt bench/winsock/bare_loop.cpp ]; then
    x86_64-w64-mingw32-g++-posix -O2 -static -o "$bare" bench/winsock/bare_loop.cpp -lws2_32
fi

script=bench/process/paced_window_bench.py
args=(--bare "$bare" --driver "$dir/tests/win32/formdriver.exe")
if [ "${1:-}" = --long-lines ]; then
    shift
    script=bench/process/long_line_bench.py
    args=(--driver "$dir/tests/win32/formdriver.exe")
fi
args+=("$@")
bench=(bash -c 'ip link set lo up 2>/dev/null || true; script=$1; shift; exec /usr/bin/python3 -B "$script" "$@"'
       bench "$script" "${args[@]}")
if unshare -n true 2>/dev/null; then
    exec unshare -n "${bench[@]}"
elif unshare -rn true 2>/dev/null; then
    exec unshare -rn "${bench[@]}"
fi
echo "no network namespace available; the benchmark needs port 9999 of this machine's network free" >&2
exec /usr/bin/python3 -B "$script" "${args[@]}"
