#!/usr/bin/env bash
# The checks of style and locks, which run nothing: a clang build of src and
# the core tests into build-clang/ under -Wthread-safety -Werror (the locks
# and what they guard, src/core/udp/IdLocks.h), then clang-tidy with the
# checks of .clang-tidy over every source of src that build compiles (the
# core and the Qt window; the Win32 window's sources need the Windows
# headers, which this clang does not target). Any finding fails it. Installs
# what is missing first, like scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang clang-tidy

# Only what src and the core tests need: the objects, not the Qt tests or the
# benchmark. Configure runs once; later runs only rebuild.
if [ ! -f build-clang/CMakeCache.txt ]; then
    CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        "-DCMAKE_CXX_FLAGS=-Wthread-safety -Werror" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DUDPTESTER_BENCH=OFF -DUDPTESTER_TESTS=ON >/dev/null
fi
echo "== clang, -Wthread-safety -Werror (build-clang)"
cmake --build build-clang --parallel "$(nproc)" --target \
    udptester udp_test wiretext_test exchange_test form_rules_test steady_state_test

echo "== clang-tidy over src"
mapfile -t sources < <(python3 - <<'PY'
import json, os
root = os.getcwd() + "/src/"
with open("build-clang/compile_commands.json") as f:
    files = {e["file"] for e in json.load(f)}
print("\n".join(sorted(f for f in files if f.startswith(root))))
PY
)
[ ${#sources[@]} -gt 0 ] || { echo "no sources of src in build-clang/compile_commands.json" >&2; exit 1; }
rc=0
run-clang-tidy -p build-clang -j "$(nproc)" -quiet "${sources[@]}" >build-clang/tidy.log 2>&1 || rc=$?
if [ $rc -ne 0 ]; then
    # Its findings, without the lines it prints for every file.
    sed 's/\x1b\[[0-9;]*m//g' build-clang/tidy.log \
        | grep -vE '^([0-9]+ warnings? generated\.|Suppressed [0-9]+ warnings|Use -header-filter|clang-tidy-[0-9]+ )' >&2 \
        || true
    echo "clang-tidy failed ($rc); the whole output: build-clang/tidy.log" >&2
    exit 1
fi
echo "tidy checks passed"
