#!/usr/bin/env bash
# The picture's brightness in a window under Xvfb, by real keys and clicks, measured on
# whole-screen captures: key B steps 100 -> 50 -> 25 -> off; 25 % is at most 0.3 of the lit
# picture's mean luminance, off at most 2 of 255 and lets the screen blank (keep-awake off)
# while the music plays on; the first click on the fire only wakes the picture (at 25 %) and
# switches nothing; the level outlives a restart.
# Optional 4th argument: a directory to keep the captures in.
set -euo pipefail
app=$1 package=$2 pngluma=$3 keep=${4:-}
work=$(mktemp -d)
app_pid= xvfb_pid=
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/xvfb.sh"
start_xvfb 540x960x24
export SDL_AUDIODRIVER=dummy
command -v import >/dev/null || { echo "import (imagemagick) missing: run scripts/setup"; exit 1; }

fail() { echo "FAIL: $*"; cat "$work/out"; exit 1; }
# Waits for the Nth line of the app's output matching a pattern.
await() { for _ in $(seq 200); do (( $(grep -c -- "$1" "$work/out" || true) >= $2 )) && return; sleep 0.1; done; fail "$3"; }
luma() { import -window root "$work/$1.png" && "$pngluma" "$work/$1.png"; }
# Captures until the mean luminance satisfies `awk` condition on v (e.g. "v < 40"); prints it.
luma_until() {
    local name=$1 cond=$2 v
    for _ in $(seq 100); do
        v=$(luma "$name")
        awk -v v="$v" "BEGIN { exit !($cond) }" && { echo "$v"; return; }
        sleep 0.1
    done
    fail "the picture ($name) never reached $cond: its mean luminance is $v"
}
# The last once-a-second report of a kind ("music", "effect fire").
last() { grep "^lullora: $1 " "$work/out" | tail -1; }
reports() { grep -c '^lullora: music ' "$work/out" || true; }
run() { "$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 "$@" >"$work/out" 2>&1 & app_pid=$!; }

run --brightness 100
await 'control ground_mc/fire_mc at' 1 "the controls were not reported"
await '^lullora: music ' 2 "the music was not reported"
full=$(luma_until full "v > 40")
echo "100 %: mean luminance $full"

xdotool key b
await 'brightness 50 %' 1 "key B did not dim to 50 %"
half=$(luma_until half "v < 0.6 * $full")
xdotool key b
await 'brightness 25 %' 1 "key B did not dim to 25 %"
quarter=$(luma_until quarter "v <= 0.3 * $full")
echo "50 %: $half; 25 %: $quarter (at most $(awk -v f="$full" 'BEGIN { print 0.3 * f }'))"

xdotool key b
await 'brightness 0 % (off' 1 "key B did not turn the picture off"
await 'keep-awake off' 1 "the keep-awake was not released while off"
off=$(luma_until off "v <= 2")
echo "off: $off; the keep-awake released"
# Off, the music plays on: two more reports, the position moving.
n=$(reports)
pos0=$(last music | sed -E 's/.* at ([0-9]+) ms.*/\1/')
await '^lullora: music ' $((n + 2)) "no reports while the picture is off"
pos1=$(last music | sed -E 's/.* at ([0-9]+) ms.*/\1/')
(( pos1 > pos0 )) || fail "the music stood still while the picture was off ($pos0 -> $pos1 ms)"
echo "music while off: $pos0 -> $pos1 ms"

# The first click, on the fire, only wakes the picture at its last lit level.
title0=$(last music | sed -E 's/.*music "([^"]*)".*/\1/')
read -r fx fy < <(grep '^lullora: control ground_mc/fire_mc at' "$work/out" | head -1 | awk '{print $5, $6}')
xdotool mousemove "$fx" "$fy" click 1
await 'brightness 25 %' 2 "the click did not wake the picture at 25 %"
await 'keep-awake on' 1 "the keep-awake was not taken again"
woke=$(luma_until woke "v > 0.15 * $full && v <= 0.3 * $full")
n=$(reports)
await '^lullora: music ' $((n + 2)) "no reports after the wake"
for fx_name in fire footPrint river; do
    last "effect $fx_name" | grep -q " off " || fail "the waking click switched $fx_name: $(last "effect $fx_name")"
done
title1=$(last music | sed -E 's/.*music "([^"]*)".*/\1/')
[[ "$title0" == "$title1" ]] || fail "the waking click changed the track: $title0 -> $title1"
last music | grep -q ' playing ' || fail "the waking click stopped the music"
echo "the click woke the picture ($woke) and switched nothing"

kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=
run
await 'brightness 25 %' 1 "the level did not outlive the restart: $(grep brightness "$work/out" || true)"
again=$(luma_until again "v > 0.15 * $full && v <= 0.3 * $full")
echo "after a restart: 25 % again ($again)"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=

if [[ -n "$keep" ]]; then
    mkdir -p "$keep"
    cp "$work"/{full,half,quarter,off,woke,again}.png "$keep/"
    echo "kept in $keep"
fi
echo "ok"
