#!/usr/bin/env bash
# A window that is not seen presents nothing while the scene goes on, first unmapped (hidden,
# as a minimised window is), then fully covered by another window, then under the X screen
# saver forced on. Each time it is seen again its first frame is whole: what the X server shows then matches the app's own
# headless screenshot of the same held frame.
set -euo pipefail
app=$1 package=$2 pngdiff=$3
work=$(mktemp -d)
trap 'kill $app_pid $cover_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= cover_pid= xvfb_pid=
source "$(dirname "$0")/xvfb.sh"
start_xvfb
export SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*"; cat "$work/app.out"; exit 1; }
# Waits for the Nth line of the app's output matching a pattern.
await() { for _ in $(seq 100); do (( $(grep -c "$1" "$work/app.out" || true) >= $2 )) && return; sleep 0.1; done; fail "$3"; }
presented() { sed -nE "s/.*window $1 after ([0-9]+) .*/\1/p" "$work/app.out" | sed -n "$2p"; }
# The screen now against the headless screenshot of the held frame.
compare() {
    sleep 0.5
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$work/window.png"
    [[ -n "${LULLORA_KEEP_SHOT:-}" ]] && cp "$work/window.png" "$LULLORA_KEEP_SHOT.$1.png"
    "$pngdiff" "$work/window.png" "$work/shot.png" 8 0.002 || fail "the window is not whole after $1"
}

"$app" --package "$package" --screen 540x960 --screenshot "$work/shot.png" --frames 45 --seed 3
"$app" --package "$package" --windowed 540x960 --frames 45 --seed 3 --stats --data-dir "$work/d" >"$work/app.out" 2>&1 &
app_pid=$!
await 'held at tick' 1 "the app did not reach the frame"
wid=$(xdotool search --sync --name Lullora | head -1)

xdotool windowunmap "$wid"
await 'window unseen' 1 "the app did not see it was hidden"
sleep 1
xdotool windowmap "$wid"
await 'window seen' 1 "the app did not see it was shown again"
[[ "$(presented unseen 1)" == "$(presented seen 1)" ]] || fail "frames were presented while hidden"
compare hidden

# Another window of the same size in the same place covers it whole.
"$app" --package "$package" --windowed 540x960 --frames 5 --seed 9 --data-dir "$work/d2" >/dev/null 2>&1 &
cover_pid=$!
await 'window unseen' 2 "the app did not see it was covered"
sleep 1
kill "$cover_pid"; wait "$cover_pid" 2>/dev/null || true; cover_pid=
await 'window seen' 2 "the app did not see it was uncovered"
[[ "$(presented unseen 2)" == "$(presented seen 2)" ]] || fail "frames were presented while covered"
compare covered

# The screen saver, forced on and then off again.
xset s activate
await 'window unseen' 3 "the app did not see the screen saver come on"
grep -q 'window unseen after .*(screen saver)' "$work/app.out" || fail "the screen saver was not the reason"
sleep 1
xset s reset
await 'window seen' 3 "the app did not see the screen saver go"
[[ "$(presented unseen 3)" == "$(presented seen 3)" ]] || fail "frames were presented under the screen saver"
compare screen-saver
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=
echo "nothing presented while hidden, covered or under the screen saver; the first frame back is whole each time"
