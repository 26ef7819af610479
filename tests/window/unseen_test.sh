#!/usr/bin/env bash
# The window unmapped (hidden, as a minimised window is) presents nothing while the scene
# goes on; mapped again, its first frame is whole: what the X server shows then matches the
# app's own headless screenshot of the same held frame.
set -euo pipefail
app=$1 package=$2 pngdiff=$3
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
source "$(dirname "$0")/xvfb.sh"
start_xvfb
fail() { echo "FAIL: $*"; cat "$work/app.out"; exit 1; }

"$app" --package "$package" --windowed 540x960 --frames 45 --seed 3 --stats --data-dir "$work/d" >"$work/app.out" 2>&1 &
app_pid=$!
for _ in $(seq 100); do grep -q 'held at tick' "$work/app.out" && break; sleep 0.1; done
grep -q 'held at tick' "$work/app.out" || fail "the app did not reach the frame"
wid=$(xdotool search --sync --name Lullora | head -1)
xdotool windowunmap "$wid"
for _ in $(seq 50); do grep -q 'window unseen' "$work/app.out" && break; sleep 0.1; done
grep -q 'window unseen' "$work/app.out" || fail "the app did not see it was hidden"
sleep 1
xdotool windowmap "$wid"
for _ in $(seq 50); do grep -q 'window seen' "$work/app.out" && break; sleep 0.1; done
grep -q 'window seen' "$work/app.out" || fail "the app did not see it was shown again"
hidden=$(sed -nE 's/.*window unseen after ([0-9]+) .*/\1/p' "$work/app.out")
shown=$(sed -nE 's/.*window seen after ([0-9]+) .*/\1/p' "$work/app.out")
[[ "$hidden" == "$shown" ]] || fail "frames were presented while hidden ($hidden -> $shown)"
sleep 0.5
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$work/window.png"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
[[ -n "${LULLORA_KEEP_SHOT:-}" ]] && cp "$work/window.png" "$LULLORA_KEEP_SHOT"
"$app" --package "$package" --screen 540x960 --screenshot "$work/shot.png" --frames 45 --seed 3
"$pngdiff" "$work/window.png" "$work/shot.png" 8 0.002
echo "nothing presented while hidden ($hidden frames before and after); the first frame back is whole"
