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

# A display of its own with a window manager, as on a desktop.
work=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
    [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

build/bench/wiretext_bench
echo
QT_QPA_PLATFORM=xcb build/bench/udptester_bench "$@"
echo
/usr/bin/python3 -B bench/process/process_bench.py --udptester build/udptester
