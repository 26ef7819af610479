#!/usr/bin/env bash
# Prints CPU % of one core and RSS of the app playing music with the fire, the footprints
# and the river on (switched by real clicks) in its 540x960 window under Xvfb, beside a
# minimal SDL2_mixer program playing the same four files. The app is measured twice: drawing
# its animating scene, and held after its first ticks (the scene stops, nothing new is
# drawn, the sound goes on): the second is the app's audio path without its drawing; the
# SDL mixing thread of each process is also measured on its own. All
# on SDL's disk audio driver writing to /dev/null (decoding and mixing as on a device).
# Usage: bench/music/nature.sh BUILD_DIR [SECONDS [PACKAGE_DIR]] (default: the build's package)
set -euo pipefail
build=${1:-build} secs=${2:-60} package=${3:-${1:-build}/package}
work=$(mktemp -d)
app_pid= min_pid= xvfb_pid=
trap 'kill $app_pid $min_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
exec {dfd}>"$work/display"
Xvfb -displayfd "$dfd" -screen 0 540x960x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")

# Ticks of a process, and of its SDL audio threads (the mixing), so far.
ticks() { awk '{print $14 + $15}' /proc/$1/stat; }
audio_ticks() {
    local t sum=0
    for t in /proc/$1/task/*; do
        [[ $(cat "$t/comm" 2>/dev/null) == SDLAudio* ]] && sum=$(( sum + $(awk '{print $14 + $15}' "$t/stat") ))
    done
    echo $sum
}
measure() {  # pid seconds -> "cpu% rss_kib audio_thread_cpu%"
    local pid=$1 s=$2 hz p0 a0 p1 a1
    hz=$(getconf CLK_TCK)
    p0=$(ticks "$pid"); a0=$(audio_ticks "$pid")
    sleep "$s"
    p1=$(ticks "$pid"); a1=$(audio_ticks "$pid")
    awk -v d=$(( p1 - p0 )) -v a=$(( a1 - a0 )) -v hz="$hz" -v s="$s" \
        -v rss="$(awk '/VmRSS/ {print $2}' /proc/$pid/status)" \
        'BEGIN { printf "%.2f %d %.2f\n", 100 * d / hz / s, rss, 100 * a / hz / s }'
}
# Starts the app (extra flags in "$@"), clicks the three effects on, leaves it running.
start_app() {
    "$build/lullora" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" --seed 5 "$@" \
        >"$work/app.log" 2>&1 &
    app_pid=$!
    for _ in $(seq 100); do grep -q '^lullora: control ground_mc/fire_mc' "$work/app.log" && break; sleep 0.1; done
    for c in ground_mc/fire_mc ground_mc/footPrint_mc ground_mc/river_mc/river_btn; do
        xdotool mousemove $(grep "^lullora: control $c at" "$work/app.log" | head -1 | awk '{print $5, $6}') click 1
        sleep 0.5
    done
    sleep 1.5
    local on
    on=$(grep '^lullora: effect' "$work/app.log" | tail -3 | grep -c ' on playing' || true)
    [[ $on == 3 ]] || { echo "the three effects are not playing"; tail -5 "$work/app.log"; exit 1; }
}
stop_app() { kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=; }

start_app
read -r draw_cpu draw_rss draw_audio < <(measure "$app_pid" "$secs")
stop_app

start_app --frames 180  # held 6 s after start, the loops on
for _ in $(seq 100); do grep -q '^lullora: held at tick' "$work/app.log" && break; sleep 0.1; done
sleep 1
read -r held_cpu held_rss held_audio < <(measure "$app_pid" "$secs")
stop_app

pkg=$package/music
"$build/bench/music/mixer_minimal" "$(ls "$pkg"/music/*.mp3 | head -1)" $(( secs + 5 )) \
    "$pkg/effect/fire.mp3" "$pkg/effect/footPrint.mp3" "$pkg/effect/river.mp3" &
min_pid=$!
sleep 2
read -r min_cpu min_rss min_audio < <(measure "$min_pid" "$secs")

echo "music + fire + footprints + river for $secs s, 540x960 window"
printf "%-40s %8s %10s %16s\n" "" "CPU %" "RSS MiB" "mixing thread %"
printf "%-40s %8s %10d %16s\n" "app, scene animating" "$draw_cpu" $(( draw_rss / 1024 )) "$draw_audio"
printf "%-40s %8s %10d %16s\n" "app held (no drawing)" "$held_cpu" $(( held_rss / 1024 )) "$held_audio"
printf "%-40s %8s %10d %16s\n" "minimal SDL2_mixer program" "$min_cpu" $(( min_rss / 1024 )) "$min_audio"
awk -v a="$draw_cpu" -v h="$held_cpu" -v m="$min_cpu" -v ha="$held_audio" -v ma="$min_audio" 'BEGIN {
    if (m > 0) printf "ratio app / minimal: %.1f; app held / minimal: %.2f\n", a / m, h / m
    if (ma > 0) printf "ratio of the mixing threads, app held / minimal: %.2f\n", ha / ma }'
