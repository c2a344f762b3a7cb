#!/usr/bin/env bash
# The deeper checks: a clang build under its thread-safety analysis and
# clang-tidy (scripts/tidy.sh); every ctest suite (end-to-end tests included)
# built and run once under AddressSanitizer + UndefinedBehaviorSanitizer +
# LeakSanitizer (build-asan/) and once under ThreadSanitizer (build-tsan/);
# then the fuzz targets for a bounded time. Any finding or sanitizer report
# fails the run. Installs what is missing first, like scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# The sanitizer runtimes come with g++; named so a trimmed machine gets them.
scripts/setup.sh libasan8 liblsan0 libubsan1 libtsan2

jobs=$(nproc)

# Each part says how long it took, counted from the end of the one before.
since=$SECONDS
took() {
    echo "-- $1 took $((SECONDS - since))s"
    since=$SECONDS
}
supp="$root/scripts/sanitizers"

# Builds the tests (not the benchmark) with the given -fsanitize= list into
# the given folder; later runs only rebuild what changed. -O1, as the
# sanitizers recommend: it compiles in two thirds of the time of -O2 and keeps
# the reports' stacks whole. UDPTESTER_WERROR=ON (CI) makes warnings errors.
build() {
    local dir=$1 sanitize=$2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" \
        -DUDPTESTER_SANITIZE="$sanitize" -DUDPTESTER_BENCH=OFF ${UDPTESTER_WERROR:+"-DUDPTESTER_WERROR=$UDPTESTER_WERROR"} >/dev/null
    cmake --build "$dir" --parallel "$jobs"
}

# Runs one sanitizer build's suites. Reports go to stderr, where ctest shows
# them, and make the process fail: ASan and UBSan stop at the first one, LSan
# and TSan set the exit code at exit. The end-to-end driver passes these
# variables on to the program it starts and fails on a report in its output.
run_suite() {
    local dir=$1
    shift
    env "$@" ctest --test-dir "$dir" --output-on-failure --timeout 600 -j "$jobs"
}

# First the checks that run nothing and fail fastest: the locks under clang's
# thread-safety analysis and clang-tidy over src.
scripts/tidy.sh

echo "== AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer (build-asan)"
build build-asan address,undefined
took "building build-asan"
run_suite build-asan \
    ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
took "the suites under AddressSanitizer"

echo "== ThreadSanitizer (build-tsan)"
build build-tsan thread
took "building build-tsan"
# Qt's own event dispatcher instead of GLib's: GLib is not built with
# ThreadSanitizer, and its wake-ups between Qt's threads would read as races.
# Without address-space randomisation: the ThreadSanitizer of g++ 12 cannot
# map its shadow memory beside the layouts of kernels with more random bits.
run_suite build-tsan \
    TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:exitcode=66" \
    QT_NO_GLIB=1 \
    setarch "$(uname -m)" -R
took "the suites under ThreadSanitizer"

echo "== fuzzing"
scripts/fuzz.sh
took "fuzzing"
echo "deep checks passed"
