#!/usr/bin/env bash
# The X server goes away under the app while the music plays (a session that ends): the app
# ends too, soon, by itself and without a crash, its sound thread still running meanwhile.
set -euo pipefail
app=$1 package=$2
work=$(mktemp -d)
trap 'kill -KILL $app_pid 2>/dev/null || true; kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
source "$(dirname "$0")/xvfb.sh"
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
fail() { echo "FAIL: $*"; grep -v '^lullora: \(control\|effect\)' "$work/out" | tail -30; exit 1; }

"$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 >"$work/out" 2>&1 &
app_pid=$!
for _ in $(seq 150); do (( $(grep -c '^lullora: music' "$work/out" || true) >= 2 )) && break; sleep 0.1; done
grep -q ' playing ' <(grep '^lullora: music' "$work/out" | tail -1) || fail "the music did not start"

kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the app was still running 10 s after its display went"
status=0
wait "$app_pid" || status=$?
app_pid=
(( status < 128 )) || fail "the app ended by signal $((status - 128))"
grep -q 'AddressSanitizer\|runtime error' "$work/out" && fail "the sanitizers found a fault"
echo "display gone: the app ended by itself (status $status)"
