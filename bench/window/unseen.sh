#!/usr/bin/env bash
# Prints what the app costs with its window seen and unseen: music playing and the fire,
# the footprints and the river on (clicked through the window), CPU % of one core over a
# run (default 60 s) visible, then the same with the window minimised and unmapped.
# Usage: bench/window/unseen.sh BUILD_DIR [PACKAGE_DIR] [SECONDS]
set -euo pipefail
build=${1:-build} package=${2:-${1:-build}/package} secs=${3:-60}
app=$build/lullora
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
source "$(dirname "$0")/../../tests/window/xvfb.sh"
start_xvfb
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk} SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null}
"$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/d" >"$work/out" 2>&1 &
app_pid=$!
for _ in $(seq 100); do grep -q '^lullora: control' "$work/out" && break; sleep 0.1; done
for c in fire_mc footPrint_mc river_btn; do
    xy=$(grep "^lullora: control $c at" "$work/out" | head -1 | awk '{print $5, $6}')
    [[ -n "$xy" ]] && xdotool mousemove $xy click 1
    sleep 0.4
done
sleep 1.5
grep '^lullora: music' "$work/out" | tail -1
hz=$(getconf CLK_TCK)
cpu() {
    local u0 s0 u1 s1
    read -r u0 s0 < <(awk '{print $14, $15}' /proc/$app_pid/stat)
    sleep "$secs"
    read -r u1 s1 < <(awk '{print $14, $15}' /proc/$app_pid/stat)
    awk -v d=$(( u1 + s1 - u0 - s0 )) -v hz="$hz" -v s="$secs" -v what="$1" \
      'BEGIN { printf "%s over %d s: %.2f %% of one core\n", what, s, 100 * d / hz / s }'
}
cpu visible
wid=$(xdotool search --name Lullora | head -1)
xdotool windowminimize "$wid" 2>/dev/null || true
xdotool windowunmap "$wid"
sleep 1
cpu unseen
xdotool windowmap "$wid"
sleep 1
grep -E '^lullora: window' "$work/out"
