#!/usr/bin/env bash
# The sleep timer in a window under Xvfb, driven by a real pointer: a drag of the moon
# sets 2 minutes, the read-out counts down, and the app ends by itself with status 0,
# its stores intact and the sound ramped to silence before it stopped. The timers run
# ten times as fast (LULLORA_TIMER_RATE), so the two minutes take twelve seconds.
# Optional 3rd argument: a directory to keep the screenshots (during the drag, during the
# countdown) and the recorded sound in.
set -euo pipefail
app=$1 package=$2 keep=${3:-}
work=$(mktemp -d)
app_pid= xvfb_pid=
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT

# The server picks a free display and tells us which.
Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" LULLORA_TIMER_RATE=10

"$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 --wind-down 0 \
    >"$work/out" 2>&1 &
app_pid=$!

fail() { echo "FAIL: $*"; cat "$work/out"; exit 1; }
shot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$work/$1.png"; }
from=1
# The read-outs reported since line $from of the output, each once.
readouts() { tail -n +"$from" "$work/out" | grep '^lullora: sleep timer' | awk '{print $4}' | uniq | tr '\n' ' '; }

for _ in $(seq 100); do grep -q '^lullora: control moon_mc at' "$work/out" && break; sleep 0.1; done
read -r mx my < <(grep '^lullora: control moon_mc at' "$work/out" | head -1 | awk '{print $5, $6}') ||
    fail "the moon's place was not reported"
echo "moon at $mx $my"

# 8 window pixels are 7.1 stage units at this size: 2 minutes at 3 units a minute.
xdotool mousemove "$mx" "$my" mousedown 1
for dx in 2 4 6 8; do
    sleep 0.1
    xdotool mousemove $((mx - dx)) "$my"
done
sleep 0.4
shot during_drag
[[ "$(readouts)" == *"2 " ]] || fail "the read-out does not show 2 minutes while dragging: $(readouts)"
xdotool mouseup 1
from=$(($(wc -l <"$work/out") + 1))

# The read-out counts the minute under way: 2, then 1, then the app ends by itself.
for _ in $(seq 300); do [[ "$(readouts)" == *"1 "* ]] && break; sleep 0.1; done
[[ "$(readouts)" == "2 1 "* ]] || fail "the read-out did not count 2 then 1: $(readouts)"
sleep 1
shot during_countdown
status=0
for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the app did not end by itself"
wait "$app_pid" || status=$?
app_pid=
(( status == 0 )) || fail "the app ended with status $status"
echo "read-out: $(readouts)- the app ended with status 0"

# The stores: a whole database that still holds the value flushed at start.
db="$work/data/stores.db"
[[ "$(sqlite3 "$db" 'PRAGMA integrity_check')" == ok ]] || fail "the store file is damaged"
[[ "$(sqlite3 "$db" "SELECT count(*) FROM store_values WHERE CAST(key AS TEXT) = 'windDownMin'")" == 1 ]] ||
    fail "the stored setting is missing"
echo "stores: intact"

# The sound's last 50 ms are silent: it was ramped down before anything stopped.
tail_peak=$(tail -c $((44100 * 4 / 20)) "$work/sound.raw" | od -An -v -td2 -w2 |
    awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} END {print m + 0}')
(( tail_peak < 64 )) || fail "the sound did not end in silence (peak $tail_peak of 32767)"
echo "last 50 ms of sound: peak $tail_peak"

if [[ -n "$keep" ]]; then
    mkdir -p "$keep"
    cp "$work/during_drag.png" "$work/during_countdown.png" "$work/sound.raw" "$keep/"
    echo "kept in $keep"
fi
echo "ok"
