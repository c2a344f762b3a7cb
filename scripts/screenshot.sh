#!/usr/bin/env bash
# Takes a picture of the tool's window, frame included, as a person sees it
# right after start-up: a private desktop (tests/support/desktop.py), the
# real build/udptester, and an ImageMagick grab of the window-manager frame
# written to docs/window.png (or the path given as the first argument).
# Needs the packages of scripts/setup.sh and a built build/udptester.
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-docs/window.png}"
app="build/udptester"
[ -x "$app" ] || { echo "no $app: build first (scripts/setup.sh)" >&2; exit 1; }
mkdir -p "$(dirname "$out")"

# On a private desktop of its own (Xvfb and openbox, private home and
# runtime folders): the script runs itself again there.
if [ "${2:-}" != --on-private-desktop ]; then
    exec /usr/bin/python3 -B tests/support/desktop.py --screen 1024x768 -- "$0" "$out" --on-private-desktop
fi

tmp="$(mktemp -d)"
pids=()
cleanup() {
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid="${pids[i]}"
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Poll a condition, bounded: until COMMAND succeeds or SECONDS pass.
wait_until() {
    local what="$1" seconds="$2"
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        if ((SECONDS >= deadline)); then
            echo "timed out waiting for $what" >&2
            return 1
        fi
        sleep 0.1
    done
}

"$app" >"$tmp/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

client=""
form_shown() {
    client="$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Form1$' 2>/dev/null | head -n 1)"
    [ -n "$client" ]
}
wait_until "the Form1 window" 30 form_shown

# The frame is the client's ancestor right below the root window.
frame="$client"
while :; do
    tree="$(xwininfo -tree -id "$frame")"
    parent="$(awk '/Parent window id:/ {print $4}' <<<"$tree")"
    root="$(awk '/Root window id:/ {print $4}' <<<"$tree")"
    [ "$parent" != "$root" ] || break
    frame="$parent"
done

# The program sizes and centres the window once the frame is known; wait
# for the designed outer size before taking the picture.
geometry=""
frame_sized() {
    local info
    info="$(xwininfo -id "$frame")"
    geometry="$(awk '/Width:/ {w=$2} /Height:/ {h=$2} /Absolute upper-left X:/ {x=$4}
                     /Absolute upper-left Y:/ {y=$4} END {print w "x" h "+" x "+" y}' <<<"$info")"
    [[ "$geometry" == 224x446+* ]]
}
wait_until "a 224x446 frame" 10 frame_sized || echo "frame is $geometry, taking it as it is" >&2

# Grab the frame's area of the screen until two grabs agree: then the
# window has finished painting.
previous=""
for _ in $(seq 50); do
    import -window root -crop "$geometry" +repage "$tmp/grab.png"
    sum="$(convert "$tmp/grab.png" rgb:- | md5sum)"
    [ "$sum" != "$previous" ] || break
    previous="$sum"
    sleep 0.2
done
cp "$tmp/grab.png" "$out"
echo "wrote $out ($geometry of a 1024x768 screen)"
