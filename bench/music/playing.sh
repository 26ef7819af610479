#!/usr/bin/env bash
# Prints CPU % and RSS of the app playing music in a 540x960 window under Xvfb (scene
# animating), beside a minimal SDL2_mixer program playing the same file, both on SDL's
# disk audio driver writing to /dev/null (decoding and mixing as on a device).
# Usage: bench/music/playing.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:-build} secs=${2:-60}
work=$(mktemp -d)
trap 'kill $app_pid $min_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= min_pid= xvfb_pid=
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
for n in $(seq 200 249); do [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { disp=:$n; break; }; done
Xvfb "$disp" -screen 0 540x960x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${disp#:} ]] && break; sleep 0.1; done

measure() {  # pid seconds -> "cpu% rss_kib"
    local pid=$1 s=$2 hz u0 s0 u1 s1
    hz=$(getconf CLK_TCK)
    read -r u0 s0 < <(awk '{print $14, $15}' /proc/$pid/stat)
    sleep "$s"
    read -r u1 s1 < <(awk '{print $14, $15}' /proc/$pid/stat)
    awk -v d=$(( u1 + s1 - u0 - s0 )) -v hz="$hz" -v s="$s" -v rss="$(awk '/VmRSS/ {print $2}' /proc/$pid/status)" \
        'BEGIN { printf "%.2f %d\n", 100 * d / hz / s, rss }'
}

DISPLAY=$disp "$build/lullora" --package "$build/package" --windowed 540x960 --data-dir "$work/data" >"$work/app.log" 2>&1 &
app_pid=$!
sleep 3
read -r app_cpu app_rss < <(measure "$app_pid" "$secs")
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true

track=$(ls "$build"/package/music/music/*.mp3 | head -1)
"$build/bench/music/mixer_minimal" "$track" $(( secs + 5 )) &
min_pid=$!
sleep 2
read -r min_cpu min_rss < <(measure "$min_pid" "$secs")

printf "%-34s %8s %10s\n" "" "CPU %" "RSS MiB"
printf "%-34s %8s %10d\n" "app playing, scene animating" "$app_cpu" $(( app_rss / 1024 ))
printf "%-34s %8s %10d\n" "minimal SDL2_mixer player" "$min_cpu" $(( min_rss / 1024 ))
awk -v a="$app_cpu" -v m="$min_cpu" 'BEGIN { if (m > 0) printf "ratio app / minimal: %.1f\n", a / m }'
