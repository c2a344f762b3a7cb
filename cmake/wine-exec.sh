#!/bin/sh
# Runs a Windows program under Wine for ctest. The caller chooses the loader
# (UDPTESTER_WINE: /usr/lib/wine/wine64 or /usr/lib/wine/wine) and the prefix
# (WINEPREFIX); Wine's own chatter is kept off the test output.
WINEDEBUG=${WINEDEBUG:--all}
export WINEDEBUG
exec "${UDPTESTER_WINE:-wine}" "$@"
