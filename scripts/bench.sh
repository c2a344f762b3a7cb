#!/usr/bin/env bash
# Sets up, builds and runs the benchmark (bench/): the window's datagram path
# against a bare answer loop, in one process (its speed, and the CPU each
# thread uses under paced senders); then start-up, idle memory and
# close of build/udptester against Debian's packetsender. Needs UDP port 9999
# free (it waits a while for it). Arguments go to the in-process part, e.g.
# --seconds 4 for longer timed phases, --cpu-seconds 10 for longer CPU rows.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the benchmark needs the yardstick; its window wants xrandr to find the display.
scripts/setup.sh packetsender x11-xserver-utils

# A private desktop of its own (Xvfb and openbox), as the tool has on a
# desktop; the benchmark waits there for port 9999 to be free.
exec /usr/bin/python3 -B tests/support/desktop.py --screen 1280x1024 --wait-port 9999 -- bash -c '
    set -euo pipefail
    build/bench/wiretext_bench
    echo
    # Its CPU rows start packetsender too, on this desktop, as the peer a user would pick.
    QT_QPA_PLATFORM=xcb build/bench/udptester_bench "$@"
    echo
    /usr/bin/python3 -B bench/process/process_bench.py --udptester build/udptester
' bench "$@"
