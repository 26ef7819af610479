#!/usr/bin/env bash
# The desktop's media controls: the app in a window under Xvfb on a private session bus,
# driven by playerctl; after each call the app's own report must agree. Then the app
# without a session bus: it runs and says so once.
set -euo pipefail
app=$1 package=$2
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
for tool in playerctl dbus-daemon; do
    command -v $tool >/dev/null || { echo "SKIP: $tool missing (scripts/setup installs it)"; exit 77; }
done
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    command -v dbus-run-session >/dev/null || { echo "SKIP: no dbus-run-session to start a session bus"; exit 77; }
    exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/xvfb.sh"
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

"$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 >"$work/out" 2>&1 &
app_pid=$!

fail() { echo "FAIL: $*"; grep -v '^lullora: control' "$work/out" | tail -20; exit 1; }
reports() { grep -c '^lullora: music' "$work/out" || true; }
last() { grep '^lullora: music' "$work/out" | tail -1; }
# The app's own report, made after the call.
fresh() { local n; n=$(reports); for _ in $(seq 50); do (( $(reports) > n )) && return; sleep 0.1; done; fail "no report"; }
title() { last | sed -E 's/^lullora: music "[0-9]+\. ([^"]*)".*/\1/'; }
field() { last | sed -E 's/.* ms (playing|stopped) ([a-z_]+) .*/\1 \2/'; }
volume() { last | sed -E 's/.* volume ([0-9.]+) .*/\1/'; }
pc() { playerctl -p lullora "$@"; }

for _ in $(seq 100); do grep -q '^lullora: media controls on org.mpris.MediaPlayer2.lullora' "$work/out" && (( $(reports) >= 2 )) && break; sleep 0.1; done
grep -q '^lullora: media controls on' "$work/out" || fail "the app did not take its bus name"
(( $(reports) >= 2 )) || fail "the app did not start playing"

[[ "$(pc status)" == Playing ]] || fail "status: $(pc status)"
[[ "$(pc metadata title)" == "$(title)" ]] || fail "metadata title $(pc metadata title) vs $(title)"
[[ "$(pc metadata album)" == Lullora ]] || fail "album: $(pc metadata album)"
(( $(pc metadata mpris:length) > 60000000 )) || fail "length: $(pc metadata mpris:length)"
[[ "$(pc metadata mpris:artUrl)" == file://*/art/lullora.png ]] || fail "art: $(pc metadata mpris:artUrl)"
echo "metadata: $(pc metadata title), $(pc metadata mpris:length) us"

pc play-pause; fresh
[[ "$(field)" == stopped* && "$(pc status)" == Paused ]] || fail "play-pause did not stop: $(field) / $(pc status)"
pc play-pause; fresh
[[ "$(field)" == playing* && "$(pc status)" == Playing ]] || fail "play-pause did not resume: $(field) / $(pc status)"
first=$(title)
pc next; sleep 0.5; fresh
[[ "$(title)" != "$first" && "$(pc metadata title)" == "$(title)" ]] || fail "next: $(title) / $(pc metadata title)"
echo "next: $first -> $(title)"
pc previous; sleep 0.5; fresh
[[ "$(title)" == "$first" && "$(pc metadata title)" == "$first" ]] || fail "previous: $(title)"
pc loop Track; fresh
[[ "$(field)" == *one_roop && "$(pc loop)" == Track ]] || fail "loop Track: $(field) / $(pc loop)"
pc shuffle On; fresh
[[ "$(field)" == *random && "$(pc shuffle)" == On ]] || fail "shuffle On: $(field) / $(pc shuffle)"
pc shuffle Off; fresh
[[ "$(field)" == *all_roop && "$(pc loop)" == Playlist ]] || fail "shuffle Off: $(field) / $(pc loop)"
pc volume 0.4; fresh
[[ "$(volume)" == 0.40 ]] || fail "volume: $(volume)"
[[ "$(pc volume)" == 0.4* ]] || fail "volume read back: $(pc volume)"
pc stop; fresh
[[ "$(field)" == stopped* ]] || fail "stop: $(field)"
echo "play-pause, next, previous, loop, shuffle, volume and stop agree"

# A change made in the app is announced: playerctl's follower sees the status change.
pc --follow status >"$work/follow" 2>&1 &
follow=$!
sleep 0.5
xdotool key space
for _ in $(seq 30); do grep -q Playing "$work/follow" && break; sleep 0.1; done
kill $follow 2>/dev/null || true
grep -q Playing "$work/follow" || fail "Space in the window was not announced: $(cat "$work/follow")"
fresh
[[ "$(field)" == playing* ]] || fail "Space in the window did not resume: $(field)"
echo "a real Space key in the window resumed the music and was announced"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true

# No session bus: the app runs, and says so once.
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus "$app" --package "$package" --windowed --stats \
    --data-dir "$work/data" >"$work/out2" 2>&1 &
app_pid=$!
for _ in $(seq 100); do (( $(grep -c '^lullora: music' "$work/out2" || true) >= 2 )) && break; sleep 0.1; done
(( $(grep -c '^lullora: music' "$work/out2" || true) >= 2 )) || { cat "$work/out2"; echo "FAIL: no run without a bus"; exit 1; }
[[ $(grep -c 'no session bus' "$work/out2") == 1 ]] || { cat "$work/out2"; echo "FAIL: not said once"; exit 1; }
echo "without a session bus: $(grep 'no session bus' "$work/out2")"
echo ok
