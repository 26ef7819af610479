#!/usr/bin/env bash
# Prints what the night costs at each brightness, side by side in one run: the app in a
# window under Xvfb with the snow falling, the music and the three nature loops on (clicked
# through the window), CPU % of one core at 100 %, at 25 %, off and at 100 % again (key B), beside the
# yardsticks playing the same files: the reference animation (soft flakes over a still
# backdrop, damaged rectangles only) and the audio player with no window.
# Usage: bench/window/brightness.sh BUILD_DIR [PACKAGE_DIR] [SECONDS] [YARDSTICK_DIR] [WxH]
set -euo pipefail
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build} package=${2:-${1:-build}/package} secs=${3:-30}
yard=${4:-$here/../../../shared/yardsticks} size=${5:-540x960}
w=${size%x*} h=${size#*x}
app=$build/lullora
work=$(mktemp -d)
trap 'kill $app_pid $ref_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= ref_pid= xvfb_pid=
source "$here/../../tests/window/xvfb.sh"
start_xvfb "${size}x24"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
for y in refanim player; do
    gcc -O2 "$yard/$y.c" -o "$work/$y" $(sdl2-config --cflags --libs) -lSDL2_mixer \
        $(pkg-config --cflags --libs pixman-1 libpng) -lm
done

hz=$(getconf CLK_TCK)
cpu() {  # pid -> CPU % of one core over $secs
    local t0 t1
    t0=$(awk '{print $14 + $15}' /proc/$1/stat)
    sleep "$secs"
    t1=$(awk '{print $14 + $15}' /proc/$1/stat)
    awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$secs" 'BEGIN { printf "%.2f\n", 100 * d / hz / s }'
}

"$app" --package "$package" --windowed "$size" --stats --data-dir "$work/d" --brightness 100 >"$work/out" 2>&1 &
app_pid=$!
for _ in $(seq 100); do grep -q '^lullora: control ground_mc/river_mc/river_btn' "$work/out" && break; sleep 0.1; done
for c in ground_mc/fire_mc ground_mc/footPrint_mc ground_mc/river_mc/river_btn; do
    xy=$(grep "^lullora: control $c at" "$work/out" | head -1 | awk -v h="$h" '{print $5, ($6 > h - 10 ? h - 10 : $6)}')
    [[ -n "$xy" ]] && xdotool mousemove $xy click 1
    sleep 0.5
done
sleep 2
grep '^lullora: music' "$work/out" | tail -1
# The backdrop of the reference animation: the app's own picture without snow.
"$app" --package "$package" --screen "$size" --screenshot "$work/still.png" --frames 2 >/dev/null 2>&1
lit=$(cpu "$app_pid")
xdotool key b key b
sleep 2
quarter=$(cpu "$app_pid")
xdotool key b
sleep 2
off=$(cpu "$app_pid")
# Lit again: the first figure may read low while the snow still fills in.
xdotool key b
sleep 2
again=$(cpu "$app_pid")
grep -E '^lullora: (brightness|keep-awake|window)' "$work/out"
grep '^lullora: music' "$work/out" | tail -1
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=

# The same files: the track the app played and the three loops.
n=$(grep '^lullora: music "' "$work/out" | tail -1 | sed -E 's/^lullora: music "([0-9]+)\..*/\1/')
track=$(ls "$package"/music/music/$(printf %02d "$n")_*.mp3 | head -1)
fx=$package/music/effect
"$work/refanim" shifted "$w" "$h" "$work/still.png" 70 "$track" "$fx/fire.mp3" "$fx/footPrint.mp3" "$fx/river.mp3" \
    2>/dev/null &
ref_pid=$!
sleep 2
ref=$(cpu "$ref_pid")
kill "$ref_pid"; wait "$ref_pid" 2>/dev/null || true; ref_pid=
"$work/player" $((secs + 3)) "$track" "$fx/fire.mp3" "$fx/footPrint.mp3" "$fx/river.mp3" &
ref_pid=$!
sleep 1
player=$(cpu "$ref_pid")
wait "$ref_pid" 2>/dev/null || true; ref_pid=

printf "%-48s %8s\n" "$size, music + 3 loops, $secs s each" "CPU %"
printf "%-48s %8s\n" "app at 100 %" "$lit" "app at 25 %" "$quarter" "app off" "$off" "app at 100 % again" "$again" \
    "reference animation (shifted flakes)" "$ref" "audio player (no window)" "$player"
awk -v l="$again" -v q="$quarter" -v o="$off" -v r="$ref" -v p="$player" 'BEGIN {
    printf "25 %% / 100 %% (again): %.2f   100 %% / reference: %.2f   25 %% / reference: %.2f   off / audio player: %.2f\n",
        q / l, l / r, q / r, o / p }'
