#!/usr/bin/env bash
# The app in a window under Xvfb with SDL's disk audio driver: a track plays and its
# position advances; next, previous, the loop button and home do what they should, as
# clicks of a real pointer. Optional 4th argument: where to keep a screenshot.
set -euo pipefail
app=$1 package=$2 shot=${3:-}
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
source "$(dirname "$0")/xvfb.sh"
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

"$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 >"$work/out" 2>&1 &
app_pid=$!

fail() { echo "FAIL: $*"; cat "$work/out"; exit 1; }
last() { grep '^lullora: music' "$work/out" | tail -1; }
title() { last | sed -E 's/^lullora: music "([^"]*)".*/\1/'; }
pos() { last | sed -E 's/.* at ([0-9]+) ms .*/\1/'; }
field() { last | sed -E 's/.* ms (playing|stopped) ([a-z_]+) .*/\1 \2/'; }
wait_lines() { local n=$1; for _ in $(seq 100); do (( $(grep -c '^lullora: music' "$work/out") >= n )) && return; sleep 0.1; done; fail "no report"; }
reports() { grep -c '^lullora: music' "$work/out"; }
# Clicks a control and waits for a report made after the click.
click() {
    local xy n
    xy=$(grep "^lullora: control $1 at" "$work/out" | head -1 | awk '{print $5, $6}')
    [[ -n "$xy" ]] || fail "no control $1"
    n=$(reports)
    xdotool mousemove $xy click 1
    for _ in $(seq 100); do (( $(reports) > n + 1 )) && return; sleep 0.1; done
    fail "no report after clicking $1"
}

wait_lines 3
p1=$(pos); sleep 2.1; p2=$(pos)
(( p2 > p1 + 1000 )) || fail "the position does not advance ($p1 -> $p2)"
[[ "$(field)" == "playing all_roop" ]] || fail "not playing in all_roop: $(field)"
first=$(title)
echo "playing: $first ($p1 -> $p2 ms)"

click next_btn
second=$(title)
[[ "$second" != "$first" ]] || fail "next did not change the track"
echo "after next: $second"
click prev_btn
[[ "$(title)" == "$first" ]] || fail "previous did not go back: $(title)"
echo "after previous: $(title)"

click roop_mc
[[ "$(field)" == *one_roop ]] || fail "the loop button did not switch to one_roop: $(field)"
echo "loop: $(field)"

click home_btn
[[ "$(field)" == stopped* ]] || fail "home did not stop: $(field)"
held=$(pos); n=$(reports)
for _ in $(seq 100); do (( $(reports) > n )) && break; sleep 0.1; done
[[ "$(pos)" == "$held" ]] || fail "the position moved while stopped"
click home_btn
[[ "$(field)" == playing* ]] || fail "home did not resume: $(field)"
echo "home: stopped at $held ms, resumed at $(pos) ms"

if [[ -n "$shot" ]]; then
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shot"
    echo "screenshot: $shot"
fi
echo "ok"
