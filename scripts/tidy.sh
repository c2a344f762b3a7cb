#!/usr/bin/env bash
# The checks of style and locks, which run nothing: a clang build of src and
# the core tests into build-clang/ under -Wthread-safety -Werror (the locks
# and what they guard, src/core/udp/IdLocks.h), then clang-tidy with the
# checks of .clang-tidy over every source of src: the core and the Qt window
# as that build compiles them, the core and the Win32 window as the 64-bit
# MinGW build compiles them (build-tidy-windows/, configured only, clang
# aimed at MinGW's headers), then every C++ file against .clang-format. Any
# finding fails it. Installs what is missing first, like scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
scripts/setup.sh clang clang-tidy clang-format "${windows_build_packages[@]}"
jobs=$(nproc)

# Only what src and the core tests need: the objects, not the Qt tests or the
# benchmark. Configure runs once; later runs only rebuild.
if [ ! -f build-clang/CMakeCache.txt ]; then
    CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        "-DCMAKE_CXX_FLAGS=-Wthread-safety -Werror" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DUDPTESTER_BENCH=OFF -DUDPTESTER_TESTS=ON >/dev/null
fi
echo "== clang, -Wthread-safety -Werror (build-clang)"
cmake --build build-clang --parallel "$jobs" --target \
    udptester udp_test wiretext_test exchange_test form_rules_test steady_state_test

# The Windows side: the compile commands of a MinGW build and the one header
# it generates (the form's layout table); nothing else is built.
if [ ! -f build-tidy-windows/CMakeCache.txt ]; then
    cmake -S . -B build-tidy-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DUDPTESTER_TESTS=OFF -DUDPTESTER_BENCH=OFF >/dev/null
fi
cmake --build build-tidy-windows --target src/win32/Unit1Layout.h >/dev/null
mingw_cxx=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++ | sort -V | tail -n 1)
windows_args=(-extra-arg=--target=x86_64-w64-mingw32
    "-extra-arg=-isystem$mingw_cxx" "-extra-arg=-isystem$mingw_cxx/x86_64-w64-mingw32"
    -extra-arg=-isystem/usr/x86_64-w64-mingw32/include)

# Every source of src in a build's compile commands.
sources_of() {
    python3 - "$1" <<'PY'
import json, os, sys
root = os.getcwd() + "/src/"
with open(sys.argv[1] + "/compile_commands.json") as f:
    files = {e["file"] for e in json.load(f)}
print("\n".join(sorted(f for f in files if f.startswith(root))))
PY
}

# Runs clang-tidy over one build's sources of src; on findings shows them,
# without the lines it prints for every file, and fails.
tidy() {
    local dir=$1 rc=0 sources
    shift
    mapfile -t sources < <(sources_of "$dir")
    [ ${#sources[@]} -gt 0 ] || { echo "no sources of src in $dir/compile_commands.json" >&2; return 1; }
    run-clang-tidy -p "$dir" -j "$jobs" -quiet "$@" "${sources[@]}" >"$dir/tidy.log" 2>&1 || rc=$?
    if [ $rc -ne 0 ]; then
        sed 's/\x1b\[[0-9;]*m//g' "$dir/tidy.log" \
            | grep -vE '^([0-9]+ warnings? (and [0-9]+ errors? )?generated\.|Suppressed [0-9]+ warnings|Use -header-filter|clang-tidy-[0-9]+ )' >&2 \
            || true
        echo "clang-tidy failed ($rc); the whole output: $dir/tidy.log" >&2
    fi
    return $rc
}

echo "== clang-tidy over src: the core and the Qt window (Linux)"
tidy build-clang
echo "== clang-tidy over src: the core and the Win32 window (MinGW-w64)"
tidy build-tidy-windows "${windows_args[@]}"
# The layout of every C++ file of the tool, its tests, the benchmark and the
# fuzz targets as .clang-format writes it; a difference fails and is shown.
echo "== clang-format, .clang-format over src, tests, bench and fuzz"
find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run --Werror
echo "tidy checks passed"
