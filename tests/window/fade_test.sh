#!/usr/bin/env bash
# The wind-down in a window under Xvfb: with --wind-down 1 and a 2-minute timer set by a
# real drag of the moon, the picture's mean luminance (whole-screen captures) falls step by
# step over the last minute together with the level of the sound written, and the app ends
# by itself with status 0. The timers run ten times as fast (LULLORA_TIMER_RATE), so the
# last minute takes six seconds.
# Optional 4th argument: a directory to keep the captures in.
set -euo pipefail
app=$1 package=$2 pngluma=$3 keep=${4:-}
work=$(mktemp -d)
app_pid= xvfb_pid=
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/xvfb.sh"
start_xvfb 540x960x24
command -v import >/dev/null || { echo "import (imagemagick) missing: run scripts/setup"; exit 1; }
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" LULLORA_TIMER_RATE=10

"$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 --wind-down 1 \
    --brightness 100 >"$work/out" 2>&1 &
app_pid=$!
fail() { echo "FAIL: $*"; cat "$work/out"; exit 1; }
for _ in $(seq 200); do grep -q '^lullora: control moon_mc at' "$work/out" && break; sleep 0.1; done
read -r mx my < <(grep '^lullora: control moon_mc at' "$work/out" | head -1 | awk '{print $5, $6}') ||
    fail "the moon's place was not reported"

# 8 window pixels are 7.1 stage units at this size: 2 minutes at 3 units a minute.
xdotool mousemove "$mx" "$my" mousedown 1
for dx in 2 4 6 8; do
    sleep 0.1
    xdotool mousemove $((mx - dx)) "$my"
done
sleep 0.3
xdotool mouseup 1
readout() { grep '^lullora: sleep timer' "$work/out" | tail -1 | awk '{print $4}'; }
for _ in $(seq 300); do [[ "$(readout)" == 1 ]] && break; sleep 0.1; done
[[ "$(readout)" == 1 ]] || fail "the countdown did not reach its last minute"

# The last minute: a capture and the length of the sound written so far, until the end.
i=0
while kill -0 "$app_pid" 2>/dev/null && (( i < 200 )); do
    import -window root "$work/shot$i.png" 2>/dev/null || break
    echo "$i $(stat -c %s "$work/sound.raw")" >>"$work/marks"
    i=$((i + 1))
    sleep 0.2
done
status=0
for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the app did not end by itself"
wait "$app_pid" || status=$?
app_pid=
(( status == 0 )) || fail "the app ended with status $status"

# Each capture's luminance beside the sound's RMS over the 0.2 s written before it.
rms() {  # byte offset -> RMS of the 16-bit samples in the 0.2 s before it
    local end=$1 len=$((44100 * 4 / 5))
    (( end > len )) || { echo 0; return; }
    tail -c +$((end - len + 1)) "$work/sound.raw" | head -c "$len" | od -An -v -td2 -w2 |
        awk '{ s += $1 * $1; n++ } END { printf "%.1f\n", n ? sqrt(s / n) : 0 }'
}
: >"$work/series"
while read -r n bytes; do
    [[ -s "$work/shot$n.png" ]] || continue
    echo "$("$pngluma" "$work/shot$n.png") $(rms "$bytes")" >>"$work/series"
done <"$work/marks"
echo "luminance and sound RMS over the last minute:"
awk '{ printf "  %6.2f %8.1f\n", $1, $2 }' "$work/series"
(( $(wc -l <"$work/series") >= 8 )) || fail "too few captures in the last minute"

# Falling step by step: never back up (beyond the snow's flicker), several distinct levels,
# from about the lit picture to nearly black; the sound falls over the same captures.
awk '
    NR == 1 { first = $1; firstRms = $2 }
    { if (NR > 1 && $1 > prev + 1.5) { printf "the picture brightened: %.2f after %.2f\n", $1, prev; bad = 1 }
      if (NR > 1 && $1 < prev - 0.5) steps++
      prev = $1; lastRms = $2; if (NR == int(n / 2)) midRms = $2 }
    END {
      if (steps < 4) { printf "only %d steps down\n", steps; bad = 1 }
      if (first < 60) { printf "the fade began too dark (%.2f)\n", first; bad = 1 }
      if (prev > 0.25 * first) { printf "the picture did not go dark (%.2f of %.2f)\n", prev, first; bad = 1 }
      if (!(lastRms < firstRms / 10)) { printf "the sound did not fall with it (RMS %.1f -> %.1f)\n", firstRms, lastRms; bad = 1 }
      exit bad }' n="$(wc -l <"$work/series")" "$work/series" || fail "the picture did not fade with the sound"

if [[ -n "$keep" ]]; then
    mkdir -p "$keep"
    cp "$work"/shot*.png "$work/series" "$keep/"
    echo "kept in $keep"
fi
echo "ok: the picture faded with the sound and the app ended with status 0"
