#!/usr/bin/env bash
# The stop, the resume, a change of track and the exit as the window's real output has them
# (SDL's disk audio driver): Space stops the music and starts it again, Right fades it out
# for the next track, Escape ends the app; each time the sound falls or rises on a ramp of a
# few milliseconds instead of a cut, and the recording ends in silence.
set -euo pipefail
app=$1 package=$2 edges=$3
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
source "$(dirname "$0")/xvfb.sh"
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"

"$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 >"$work/out" 2>&1 &
app_pid=$!

fail() { echo "FAIL: $*"; tail -20 "$work/out"; exit 1; }
reports() { grep -c '^lullora: music' "$work/out" || true; }
state() { grep '^lullora: music' "$work/out" | tail -1 | sed -E 's/.* ms (playing|stopped) .*/\1/'; }
title() { grep '^lullora: music' "$work/out" | tail -1 | sed -E 's/^lullora: music "([^"]*)".*/\1/'; }
# Presses a key and waits until a report made after it shows the music in `want`.
press() {
    local key=$1 want=$2 n
    n=$(reports)
    xdotool key "$key"
    for _ in $(seq 150); do (( $(reports) > n + 1 )) && [[ "$(state)" == "$want" ]] && return; sleep 0.1; done
    fail "after $key the music is $(state), not $want"
}

for _ in $(seq 150); do (( $(reports) >= 3 )) && break; sleep 0.1; done
[[ "$(state)" == playing ]] || fail "the music does not play"
press space stopped
press space playing
was=$(title) n=$(reports)
xdotool key Right
for _ in $(seq 150); do (( $(reports) > n + 1 )) && [[ "$(title)" != "$was" ]] && break; sleep 0.1; done
[[ "$(title)" != "$was" ]] || fail "Right did not change the track"
n=$(reports)
for _ in $(seq 150); do (( $(reports) > n + 1 )) && break; sleep 0.1; done
xdotool key Escape
wait "$app_pid" || fail "Escape: status $?"
app_pid=
"$edges" "$work/audio.raw" || fail "a stop, resume or the exit was a cut"
echo "ok"
