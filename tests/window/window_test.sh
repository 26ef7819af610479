#!/usr/bin/env bash
# The app in a real window under Xvfb: what the X server shows matches the app's own
# headless screenshot of the same frame.
set -euo pipefail
app=$1 package=$2 pngdiff=$3
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=

source "$(dirname "$0")/xvfb.sh"
start_xvfb

"$app" --package "$package" --windowed 540x960 --frames 45 --seed 3 --stats >"$work/app.out" 2>&1 &
app_pid=$!
for _ in $(seq 100); do grep -q 'held at tick' "$work/app.out" && break; sleep 0.1; done
grep -q 'held at tick' "$work/app.out" || { cat "$work/app.out"; echo "the app did not reach the frame"; exit 1; }
sleep 0.3  # the held frame has been presented
xwd -root -silent >"$work/window.xwd"
xwdtopnm "$work/window.xwd" 2>/dev/null | pnmtopng >"$work/window.png"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
cat "$work/app.out"

"$app" --package "$package" --screen 540x960 --screenshot "$work/shot.png" --frames 45 --seed 3
"$pngdiff" "$work/window.png" "$work/shot.png" 8 0.002
