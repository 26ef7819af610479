#!/usr/bin/env bash
# The app in a window ends cleanly on the signals a desktop sends: a closed terminal
# (SIGHUP) as a kill (SIGTERM): its main loop ends, it reports its
# frames and leaves with status 0.
set -euo pipefail
app=$1 package=$2
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
source "$(dirname "$0")/xvfb.sh"
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

for sig in HUP TERM; do
    "$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" >"$work/out" 2>&1 &
    app_pid=$!
    for _ in $(seq 400); do grep -q '^lullora: music' "$work/out" && break; sleep 0.1; done
    grep -q '^lullora: music' "$work/out" || { cat "$work/out"; echo "FAIL: the app did not start"; exit 1; }
    kill -$sig "$app_pid"
    status=0
    wait "$app_pid" || status=$?
    app_pid=
    [[ $status == 0 ]] || { tail "$work/out"; echo "FAIL: SIG$sig ended it with status $status"; exit 1; }
    grep -q '^lullora: [0-9]* frames' "$work/out" || { tail "$work/out"; echo "FAIL: SIG$sig: no orderly end"; exit 1; }
    echo "SIG$sig: status 0, $(grep '^lullora: [0-9]* frames' "$work/out")"
done
echo ok
