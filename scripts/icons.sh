#!/usr/bin/env bash
# Renders the launcher PNGs under data/icons/hicolor from the one drawing,
# data/icons/hicolor/scalable/apps/udptester.svg, with rsvg-convert (Debian's
# librsvg2-bin, installed by scripts/setup.sh). The PNGs are committed so that
# building needs no SVG renderer. With --check nothing is written: it fails
# when a committed PNG is missing or differs from a fresh rendering.
set -euo pipefail
cd "$(dirname "$0")/.."

icons=data/icons/hicolor
svg=$icons/scalable/apps/udptester.svg
sizes=(16 22 24 32 48 64 128 256)
check=false
[ "${1:-}" != --check ] || check=true

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pixels() { convert "$1" -depth 8 rgba:- | md5sum; }

status=0
for n in "${sizes[@]}"; do
    png=$icons/${n}x${n}/apps/udptester.png
    rsvg-convert -w "$n" -h "$n" "$svg" -o "$tmp/$n.png"
    if ! $check; then
        mkdir -p "$(dirname "$png")"
        cp "$tmp/$n.png" "$png"
    elif [ ! -f "$png" ]; then
        echo "missing: $png" >&2
        status=1
    elif [ "$(identify -format %wx%h "$png")" != "${n}x${n}" ] || [ "$(pixels "$png")" != "$(pixels "$tmp/$n.png")" ]; then
        echo "out of date: $png (run scripts/icons.sh)" >&2
        status=1
    fi
done
exit $status
