#!/usr/bin/env bash
# While the window is unmapped nothing is drawn, but what is heard or timed goes on as when
# it is seen: the sleep countdown set by a drag of the moon counts down, a Next from the
# media controls fades the track out and changes it, the wind-down fades the sound over the
# countdown's last minute, and the app ends by itself with status 0, still unmapped, having
# presented nothing since it was hidden. Timers run ten times as fast (LULLORA_TIMER_RATE):
# two minutes take twelve seconds.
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
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" LULLORA_TIMER_RATE=10
"$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 --wind-down 1 \
    >"$work/out" 2>&1 &
app_pid=$!

fail() { echo "FAIL: $*"; grep -v '^lullora: control' "$work/out" | tail -30; exit 1; }
await() { for _ in $(seq 300); do grep -q "$1" "$work/out" && return; sleep 0.1; done; fail "$2"; }
# What the app reported after it was hidden.
since_hidden() { sed -n '/window unseen/,$p' "$work/out"; }
titles() { since_hidden | sed -nE 's/^lullora: music "([^"]*)".*/\1/p' | uniq; }
readouts() { since_hidden | sed -nE 's/^lullora: sleep timer ([0-9]+)/\1/p' | uniq | tr '\n' ' '; }

await '^lullora: control moon_mc at' "the moon's place was not reported"
await '^lullora: media controls on' "no media controls"
read -r mx my < <(grep '^lullora: control moon_mc at' "$work/out" | head -1 | awk '{print $5, $6}')
# 8 window pixels are 7.1 stage units at this size: 2 minutes at 3 units a minute.
xdotool mousemove "$mx" "$my" mousedown 1
for dx in 2 4 6 8; do
    sleep 0.1
    xdotool mousemove $((mx - dx)) "$my"
done
sleep 0.3
xdotool mouseup 1
xdotool windowunmap "$(xdotool search --name Lullora | head -1)"
await 'window unseen' "the app did not see it was hidden"

# A Next while hidden: the track fades out and the next one plays.
for _ in $(seq 50); do [[ -n "$(titles)" ]] && break; sleep 0.1; done
first=$(titles | head -1)
playerctl -p lullora next
for _ in $(seq 100); do (( $(titles | wc -l) >= 2 )) && break; sleep 0.1; done
(( $(titles | wc -l) >= 2 )) || fail "Next did not change the track while hidden (still \"$first\")"
echo "hidden: \"$first\" then \"$(titles | sed -n 2p)\""

# The countdown runs out and the app ends by itself, never shown again.
status=0
for _ in $(seq 400); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the app did not end by itself while hidden"
wait "$app_pid" || status=$?
app_pid=
(( status == 0 )) || fail "the app ended with status $status"
[[ "$(readouts)" == *"1 "* ]] || fail "the read-out did not count down while hidden: $(readouts)"
grep -q 'window seen' "$work/out" && fail "the window was seen again"
hidden_at=$(sed -nE 's/.*window unseen after ([0-9]+) .*/\1/p' "$work/out" | head -1)
at_end=$(sed -nE 's/^lullora: [0-9]+ frames, ([0-9]+) presented/\1/p' "$work/out")
[[ "$hidden_at" == "$at_end" ]] || fail "frames were presented while hidden ($hidden_at, then $at_end)"
echo "countdown while hidden: $(readouts)- ended with status 0, $at_end frames presented, all before hiding"

# The wind-down: the last minute of the countdown is its last 6 s here. The sound's level
# 8-9 s before the end (before the fade) against 1-2 s before it (45 dB down by then).
db() {  # RMS in dB of full scale of the second of the recording that ends $1 seconds before its end
    local frames
    frames=$(( $(stat -c %s "$work/sound.raw") / 4 ))
    dd if="$work/sound.raw" bs=4 skip=$((frames - $1 * 44100)) count=44100 status=none | od -An -v -td2 -w2 |
        awk '{ s += $1 * $1; n++ } END { if (s == 0) print -200; else printf "%.1f\n", 10 * log(s / n) / log(10) - 90.3 }'
}
before=$(db 9) late=$(db 2)
echo "sound before the wind-down $before dBFS, near its end $late dBFS"
awk -v a="$before" -v b="$late" 'BEGIN { exit !(a > -50 && a - b > 20) }' ||
    fail "the wind-down did not fade the sound while hidden ($before then $late dBFS)"
echo "ok"
