#!/usr/bin/env bash
# The default full-screen start on a 1920x1080 display. Without a window manager (nothing
# makes the window full screen) the window keeps its 540x960, the scene is laid out and drawn
# for it (not for the display), every control --stats places is inside it, and it shows what
# the headless screenshot of that size shows. With one (openbox) the window fills the display
# and the scene takes the landscape layout.
set -euo pipefail
app=$1 package=$2 pngdiff=$3
work=$(mktemp -d)
trap 'kill $app_pid $wm_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= wm_pid= xvfb_pid=
fail() { echo "FAIL: $*"; cat "$work/app.out" 2>/dev/null; exit 1; }

source "$(dirname "$0")/xvfb.sh"
start_xvfb 1920x1080x24

# Waits for the --stats lines of the controls (printed once the first track has loaded).
wait_controls() {
    for _ in $(seq 300); do grep -q '^lullora: control' "$work/app.out" && return; sleep 0.1; done
    fail "no controls listed"
}
SDL_AUDIODRIVER=dummy "$app" --package "$package" --seed 3 --stats --data-dir "$work/d" >"$work/app.out" 2>&1 &
app_pid=$!
wait_controls
id=$(xdotool search --name '^Lullora$' | head -1)
geometry=$(xwininfo -id "$id" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
[[ "$geometry" == 540x960 ]] || fail "the window is $geometry"
for c in help_btn vol_con_btn moon_mc vol_tree_mc fire_mc footPrint_mc river_btn latter_box \
         list_1 list_12 prev_btn home_btn next_btn roop_mc; do
    read -r x y < <(grep "^lullora: control $c at" "$work/app.out" | head -1 | awk '{print $5, $6}') ||
        fail "--stats lists no control $c"
    (( x >= 0 && x < 540 && y >= 0 && y < 960 )) || fail "control $c at $x $y is outside the 540x960 window"
done
read -r hx hy < <(grep "^lullora: control help_btn at" "$work/app.out" | head -1 | awk '{print $5, $6}')
grep -q '^lullora: no window manager to make the window full screen: a 540x960 window$' "$work/app.out" ||
    fail "no line about the missing window manager"
echo "window $geometry on a 1920x1080 display; help button at $hx $hy"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
# The picture, held at a frame, against the headless one.
SDL_AUDIODRIVER=dummy "$app" --package "$package" --frames 45 --seed 3 --stats --data-dir "$work/d2" >"$work/app.out" 2>&1 &
app_pid=$!
for _ in $(seq 300); do grep -q 'held at tick' "$work/app.out" && break; sleep 0.1; done
grep -q 'held at tick' "$work/app.out" || fail "the app did not reach the frame"
id=$(xdotool search --name '^Lullora$' | head -1)
sleep 0.3  # the held frame has been presented
read -r wx wy < <(xwininfo -id "$id" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x, y}')
xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left "$wx" -top "$wy" -width 540 -height 960 | pnmtopng >"$work/window.png"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
app_pid=
"$app" --package "$package" --screen 540x960 --screenshot "$work/shot.png" --frames 45 --seed 3
"$pngdiff" "$work/window.png" "$work/shot.png" 8 0.002 || fail "the window does not show the 540x960 layout"
echo "without a window manager: the window shows the 540x960 layout"

# With a window manager: full screen, laid out for the display.
openbox --sm-disable >"$work/wm.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do xprop -root | grep -q '^_NET_SUPPORTING_WM_CHECK' && break; sleep 0.1; done
xprop -root | grep -q '^_NET_SUPPORTING_WM_CHECK' || { cat "$work/wm.log"; fail "openbox did not start"; }
SDL_AUDIODRIVER=dummy "$app" --package "$package" --seed 3 --stats --data-dir "$work/d" >"$work/app.out" 2>&1 &
app_pid=$!
wait_controls
id=$(xdotool search --name '^Lullora$' | head -1)
for _ in $(seq 50); do
    geometry=$(xwininfo -id "$id" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    [[ "$geometry" == 1920x1080 ]] && break; sleep 0.1
done
[[ "$geometry" == 1920x1080 ]] || fail "with a window manager the window is $geometry"
! grep -q 'no window manager' "$work/app.out" || fail "a window manager was not seen"
read -r mx my < <(grep "^lullora: control moon_mc at" "$work/app.out" | head -1 | awk '{print $5, $6}')
(( mx > 1400 && my < 400 )) || fail "the moon at $mx $my: not the landscape layout's (at the right of the sky)"
echo "with a window manager: full screen 1920x1080, the moon at $mx $my"
