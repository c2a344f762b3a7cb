#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and runs each for a bounded
# time from the seeds in fuzz/seeds. Any crash, sanitizer report or broken
# property fails; the input that did it is left in build-fuzz/findings/.
# FUZZ_SECONDS sets the time per target (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}

scripts/setup.sh clang libclang-rt-14-dev
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DUDPTESTER_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build build-fuzz --target wiretext_fuzz receive_fuzz

findings=build-fuzz/findings
mkdir -p "$findings"
for target in wiretext_fuzz receive_fuzz; do
    corpus=$(mktemp -d)
    echo "fuzzing $target for ${seconds}s"
    if ! build-fuzz/fuzz/$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/$target-" -print_final_stats=1 "$corpus" fuzz/seeds \
            >"$findings/$target.log" 2>&1; then
        tail -n 40 "$findings/$target.log"
        echo "fuzz: $target failed; inputs in $findings" >&2
        rm -rf "$corpus"
        exit 1
    fi
    grep -E "^(Done|stat::number_of_executed_units)" "$findings/$target.log" || true
    rm -rf "$corpus"
done
echo "fuzz: no findings"
