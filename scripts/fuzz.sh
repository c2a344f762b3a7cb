#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and runs each for a bounded
# time (FUZZ_SECONDS, default 30) from its corpus in fuzz/corpus/<target>/:
# what earlier runs found, minimised, beside the hand-made entries (the ones
# with names, such as the inputs that once broke the CP949 boundary). New
# inputs a run finds go to a scratch folder and are dropped. Any crash,
# sanitizer report or broken property fails; the input that did it is left
# in build-fuzz/findings/.
#
# Refreshing the corpora, a few minutes per target (then commit fuzz/corpus):
#   FUZZ_SECONDS=300 scripts/fuzz.sh refresh [target...]
# runs each target (all when none is named) that long from its corpus, then
# replaces the entries named by their hash with the smallest set of inputs
# that reaches all the run reached (libFuzzer's -merge=1); the named entries
# are always kept.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-run}
seconds=${FUZZ_SECONDS:-30}
targets=(wiretext_fuzz receive_fuzz listener_fuzz)
if [ "$mode" = refresh ] && [ $# -gt 1 ]; then
    targets=("${@:2}")
fi

scripts/setup.sh clang libclang-rt-14-dev
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DUDPTESTER_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    ${UDPTESTER_WERROR:+"-DUDPTESTER_WERROR=$UDPTESTER_WERROR"} >/dev/null
cmake --build build-fuzz --target "${targets[@]}"

findings=build-fuzz/findings
mkdir -p "$findings"
options=(-timeout=10 -rss_limit_mb=2048)

# Fuzzes one target for $seconds into the folder given, from the corpora
# after it; fails with the log's end on a finding.
fuzz() {
    local target=$1
    shift
    echo "fuzzing $target for ${seconds}s"
    if ! "build-fuzz/fuzz/$target" -max_total_time="$seconds" "${options[@]}" \
            -artifact_prefix="$findings/$target-" -print_final_stats=1 "$@" >"$findings/$target.log" 2>&1; then
        tail -n 40 "$findings/$target.log"
        echo "fuzz: $target failed; inputs in $findings" >&2
        return 1
    fi
    grep -E "^(Done|stat::number_of_executed_units)" "$findings/$target.log" || true
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
    corpus=fuzz/corpus/$target
    found=$scratch/$target
    mkdir -p "$found"
    if [ "$mode" != refresh ]; then
        fuzz "$target" "$found" "$corpus"
        continue
    fi
    mkdir -p "$corpus"
    cp -r "$corpus"/. "$found"/
    fuzz "$target" "$found"
    kept=$scratch/$target-kept
    mkdir -p "$kept"
    find "$corpus" -regextype posix-extended -type f ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$kept"/ \;
    "build-fuzz/fuzz/$target" -merge=1 "${options[@]}" "$kept" "$found" >"$findings/$target-merge.log" 2>&1
    find "$corpus" -type f -delete
    cp -r "$kept"/. "$corpus"/
    echo "$corpus: $(find "$corpus" -type f | wc -l) entries"
done
echo "fuzz: no findings"
