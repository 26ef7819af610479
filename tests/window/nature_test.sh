#!/usr/bin/env bash
# The nature sounds in a window under Xvfb with SDL's disk audio driver: real clicks switch
# the fire, the footprints and the river on over the music and off again (the last on first
# off), and the written audio shows each loop's spectrum appearing and going. Optional 5th
# argument: a directory for the screenshots (the three on; the effect-volume popup).
set -euo pipefail
app=$1 package=$2 bands=$3 effects=$4 shots=${5:-}
work=$(mktemp -d)
app_pid= xvfb_pid=
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
exec {dfd}>"$work/display"
Xvfb -displayfd "$dfd" -screen 0 540x960x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"

"$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 >"$work/out" 2>&1 &
app_pid=$!

fail() { echo "FAIL: $*"; tail -20 "$work/out"; exit 1; }
reports() { grep -c '^lullora: music' "$work/out" || true; }
wait_reports() { local n=$1; for _ in $(seq 150); do (( $(reports) >= n )) && return; sleep 0.1; done; fail "no report"; }
effect() { grep "^lullora: effect $1 " "$work/out" | tail -1 | awk '{print $4, $5}'; }
written() { stat -c %s "$work/audio.raw"; }
# Waits until the app has written $1 more seconds of audio (its own clock, not the wall's).
play_on() {
    local want=$(( $(written) + ${1%.*} * 44100 * 4 + (${1#*.} + 0) * 4410 * 4 ))
    for _ in $(seq 600); do (( $(written) >= want )) && return; sleep 0.05; done
    fail "the audio did not go on"
}
# Clicks a control, waits for two reports made after the click; with $2 marks the audio
# written when the click was made and when the app had reported its change.
click() {
    local xy n asked
    xy=$(grep "^lullora: control $1 at" "$work/out" | head -1 | awk '{print $5, $6}')
    [[ -n "$xy" ]] || fail "no control $1"
    n=$(reports)
    asked=$(written)
    xdotool mousemove $xy click 1
    for _ in $(seq 100); do (( $(reports) > n + 1 )) && break; sleep 0.1; done
    (( $(reports) > n + 1 )) || fail "no report after clicking $1"
    [[ -z "${2:-}" ]] || echo "$2 $asked $(written)" >>"$work/marks"
}
toggle() {  # control, effect, on|off, then the music plays on for a while
    click "$1" "$2_$3"
    [[ "$(effect "$2")" == "$3 $([[ $3 == on ]] && echo playing || echo silent)" ]] || fail "$2 is $(effect "$2")"
    play_on 2.5
}
mark() { local now; now=$(written); echo "$1 $now $now" >>"$work/marks"; }

wait_reports 2
play_on 1.0
mark start
play_on 3.0
toggle ground_mc/fire_mc fire on
toggle ground_mc/footPrint_mc footPrint on
toggle ground_mc/river_mc/river_btn river on
if [[ -n "$shots" ]]; then
    mkdir -p "$shots"
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/three_on.png"
    click vol_con_btn
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/effect_volumes.png"
    click vol_con_set_mc/vol_close_btn
    play_on 1.0
fi
# Off in the other order: each loop goes against the same sounds it came over (the footsteps
# against the river alone read only -3.6 dB).
toggle ground_mc/river_mc/river_btn river off
toggle ground_mc/footPrint_mc footPrint off
toggle ground_mc/fire_mc fire off
mark end
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=
[[ -n "$shots" ]] && cp "$work/audio.raw" "$work/marks" "$shots/"
"$bands" steps "$work/audio.raw" "$work/marks" "$effects" || fail "a loop's spectrum did not appear or go"
echo "ok"
