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

# The package under a path with a space: the art's URI must be percent-encoded.
ln -s "$(realpath "$package")" "$work/my package"
"$app" --package "$work/my package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 >"$work/out" 2>&1 &
app_pid=$!

fail() { echo "FAIL: $*"; grep -v '^lullora: control' "$work/out" | tail -20; exit 1; }
reports() { grep -c '^lullora: music' "$work/out" || true; }
last() { grep '^lullora: music' "$work/out" | tail -1; }
# The app's own report, made after the call.
fresh() { local n; n=$(reports); for _ in $(seq 50); do (( $(reports) > n )) && return; sleep 0.1; done; fail "no report"; }
title() { last | sed -E 's/^lullora: music "[0-9]+\. ([^"]*)".*/\1/'; }
number() { last | sed -E 's/^lullora: music "([0-9]+)\..*/\1/'; }
# Who wrote each tune, as the arrangements' notes say.
composer() { case "$1" in "Silent Night") echo "Franz Xaver Gruber" ;; "Canon in D") echo "Johann Pachelbel" ;;
             "Ode to Joy") echo "Ludwig van Beethoven" ;; *) echo Traditional ;; esac; }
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
[[ "$(pc metadata mpris:artUrl)" == "file://$work/my%20package/art/lullora.png" ]] || fail "art: $(pc metadata mpris:artUrl)"
[[ "$(pc metadata artist)" == "$(composer "$(title)")" ]] || fail "artist of $(title): $(pc metadata artist)"
busctl --user get-property org.mpris.MediaPlayer2.lullora /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player \
    Metadata | grep -q '"xesam:artist" as 1 "' || fail "xesam:artist is not a list of strings"
echo "metadata: $(pc metadata title), $(pc metadata mpris:length) us"

pc play-pause; fresh
[[ "$(field)" == stopped* && "$(pc status)" == Paused ]] || fail "play-pause did not stop: $(field) / $(pc status)"
pc play-pause; fresh
[[ "$(field)" == playing* && "$(pc status)" == Playing ]] || fail "play-pause did not resume: $(field) / $(pc status)"
first=$(title) first_length=$(pc metadata mpris:length)
# Every announced metadata on the change: the new title comes with the new track's length only.
pc --follow metadata --format '{{mpris:length}}|{{title}}' >"$work/meta" 2>&1 &
follow=$!
for _ in $(seq 50); do [[ -s "$work/meta" ]] && break; sleep 0.1; done
pc next
for _ in $(seq 50); do [[ "$(pc metadata title)" != "$first" ]] && break; sleep 0.1; done
fresh
[[ "$(title)" != "$first" && "$(pc metadata title)" == "$(title)" ]] || fail "next: $(title) / $(pc metadata title)"
length=$(pc metadata mpris:length)
for _ in $(seq 30); do grep -q "|$(title)\$" "$work/meta" && break; sleep 0.1; done
kill $follow 2>/dev/null || true
grep "|$(title)\$" "$work/meta" >"$work/meta_new" || fail "the change was not announced: $(cat "$work/meta")"
[[ "$(sort -u "$work/meta_new")" == "$length|$(title)" && $length != "$first_length" ]] ||
    fail "the change showed another length than $length: $(cat "$work/meta")"
echo "next: $first -> $(title), announced with its own length $length us ($first_length before)"
pc previous; sleep 0.5; fresh
[[ "$(title)" == "$first" && "$(pc metadata title)" == "$first" ]] || fail "previous: $(title)"
pc loop Track; fresh
[[ "$(field)" == *one_roop && "$(pc loop)" == Track ]] || fail "loop Track: $(field) / $(pc loop)"
pc shuffle On; fresh
[[ "$(field)" == *random && "$(pc shuffle)" == On ]] || fail "shuffle On: $(field) / $(pc shuffle)"
pc shuffle Off; fresh
[[ "$(field)" == *all_roop && "$(pc loop)" == Playlist ]] || fail "shuffle Off: $(field) / $(pc loop)"
# Five quick Next calls move five tracks (of the six of a first start).
from=$(number)
for _ in 1 2 3 4 5; do pc next; done
want=$(( (from - 1 + 5) % 6 + 1 ))
for _ in $(seq 50); do [[ "$(number)" == "$want" && "$(pc metadata xesam:trackNumber)" == "$want" ]] && break; sleep 0.1; done
[[ "$(number)" == "$want" && "$(pc metadata xesam:trackNumber)" == "$want" ]] ||
    fail "five quick Next calls from track $from: $(number) / $(pc metadata xesam:trackNumber), not $want"
echo "five quick Next calls: track $from -> $want"
pc volume 0.4; fresh
[[ "$(volume)" == 0.40 ]] || fail "volume: $(volume)"
[[ "$(pc volume)" == 0.4* ]] || fail "volume read back: $(pc volume)"
# Stop is the home button's stop: the stopped look, reported as "Paused".
pc stop; fresh
[[ "$(field)" == stopped* && "$(pc status)" == Paused ]] || fail "stop: $(field) / $(pc status)"
echo "play-pause, next, previous, loop, shuffle, volume and stop agree"
# Stop right after Next, during the fade: the next track comes, in the stopped look.
pc play; fresh
before=$(title)
pc next; pc stop
for _ in $(seq 50); do [[ "$(title)" != "$before" ]] && break; sleep 0.1; done
fresh; fresh
[[ "$(title)" != "$before" && "$(field)" == stopped* && "$(pc status)" == Paused ]] ||
    fail "stop during the fade of a next: $(title) / $(field) / $(pc status)"
echo "stop during a next's fade: $before -> $(title), stopped"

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
# Unseen (the window unmapped: the loop sleeps between timers) the calls are still served.
xdotool windowunmap "$(xdotool search --name Lullora | head -1)"
for _ in $(seq 50); do grep -q '^lullora: window unseen' "$work/out" && break; sleep 0.1; done
grep -q '^lullora: window unseen' "$work/out" || fail "the unmapped window was not unseen"
pc play-pause; fresh
[[ "$(field)" == stopped* && "$(pc status)" == Paused ]] || fail "play-pause while unseen: $(field) / $(pc status)"
echo "unseen, play-pause was served: $(pc status)"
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
