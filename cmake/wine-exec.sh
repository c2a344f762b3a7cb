#!/bin/sh
# Runs a Windows program under Wine for ctest. The caller chooses the loader
# (UDPTESTER_WINE: /usr/lib/wine/wine64 or /usr/lib/wine/wine) and the prefix
# (WINEPREFIX); Wine's own chatter is kept off the test output.
#
# Now and then, with many programs starting at once, Wine fails to start one:
# it ends at once with a failure and without having printed a thing. Only
# such a start is tried once more, and it is said so; a program that printed
# anything at all, a test's failure among it, is never run again, with one
# exception: a test program that reported all its tests passed, after which
# the Wine loader itself was killed by a signal on its way out (seen once in
# two full runs of the 32-bit suite: "PASSED", then a segmentation fault). A
# fault in the program's own code, at exit too, is a Windows exception that
# Wine reports with its exit code (0xC0000005: 5), never a signal of the
# loader; so that death is Wine's, and such a program is run once more.
WINEDEBUG=${WINEDEBUG:--all}
export WINEDEBUG
loader=${UDPTESTER_WINE:-wine}
out=$(mktemp) || exec "$loader" "$@"
trap 'rm -f "$out"' EXIT
"$loader" "$@" >"$out" 2>&1
rc=$?
again=
if [ "$rc" -ne 0 ] && [ ! -s "$out" ]; then
    again="ended with $rc before it printed anything"
elif [ "$rc" -gt 128 ] && [ "$rc" -le 192 ] && grep -q '^\[  PASSED  \]' "$out" && ! grep -q '^\[  FAILED  \]' "$out"; then
    cat "$out"
    again="passed, then Wine's loader died of signal $((rc - 128)) on the way out"
fi
if [ -n "$again" ]; then
    echo "wine-exec: $1 $again; starting it once more" >&2
    "$loader" "$@" >"$out" 2>&1
    rc=$?
fi
cat "$out"
exit "$rc"
