#!/bin/sh
# Runs a Windows program under Wine for ctest. The caller chooses the loader
# (UDPTESTER_WINE: /usr/lib/wine/wine64 or /usr/lib/wine/wine) and the prefix
# (WINEPREFIX); Wine's own chatter is kept off the test output.
#
# Now and then, with many programs starting at once, Wine fails to start one:
# it ends at once with a failure and without having printed a thing. Only
# such a start is tried once more, and it is said so; a program that printed
# anything at all, a test's failure among it, is never run again.
WINEDEBUG=${WINEDEBUG:--all}
export WINEDEBUG
loader=${UDPTESTER_WINE:-wine}
out=$(mktemp) || exec "$loader" "$@"
trap 'rm -f "$out"' EXIT
"$loader" "$@" >"$out" 2>&1
rc=$?
if [ "$rc" -ne 0 ] && [ ! -s "$out" ]; then
    echo "wine-exec: $1 ended with $rc before it printed anything; starting it once more" >&2
    "$loader" "$@" >"$out" 2>&1
    rc=$?
fi
cat "$out"
exit "$rc"
