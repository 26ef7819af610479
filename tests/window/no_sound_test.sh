#!/usr/bin/env bash
# Without a sound device (ALSA asked for a card that is not there): the app plays on
# silently and its error output is its own single line about it, none of the sound
# libraries' messages.
set -euo pipefail
app=$1 package=$2
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
source "$(dirname "$0")/xvfb.sh"
start_xvfb

SDL_AUDIODRIVER=alsa AUDIODEV=hw:99 "$app" --package "$package" --windowed 540x960 --stats \
    --data-dir "$work/data" >"$work/out" 2>"$work/err" &
app_pid=$!
for _ in $(seq 100); do (( $(grep -c '^lullora: music' "$work/out" || true) >= 2 )) && break; sleep 0.1; done
kill "$app_pid"; wait "$app_pid" || true; app_pid=
fail() { echo "FAIL: $*"; echo "-- error output:"; cat "$work/err"; exit 1; }
(( $(grep -c '^lullora: music' "$work/out" || true) >= 2 )) || fail "the app did not play on without sound"
[[ $(grep -c '^lullora: no sound device' "$work/err") == 1 ]] || fail "not one line about the missing device"
! grep -v '^lullora: ' "$work/err" >/dev/null || fail "lines that are not the app's own"
echo "error output:"; cat "$work/err"
echo ok
