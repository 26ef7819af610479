#!/usr/bin/env bash
# Prints CPU % of one core and RSS of the app in a 540x960 window under Xvfb, snow
# falling, music playing and the fire, footsteps and river loops on (tapped with
# xdotool), beside a minimal SDL2_mixer program playing the music and the same three
# loops, both on SDL's disk audio driver writing to /dev/null (decoding and mixing as
# on a device).
# Usage: bench/snow/night_cpu.sh BUILD_DIR [SECONDS] [PACKAGE_DIR]
set -euo pipefail
build=${1:-build} secs=${2:-60} package=${3:-${1:-build}/package}
work=$(mktemp -d)
app_pid= min_pid= xvfb_pid=
trap 'kill $app_pid $min_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

# The server picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
disp=:$(head -1 "$work/display")

measure() {  # pid seconds -> "cpu% rss_kib"
    local pid=$1 s=$2 hz u0 s0 u1 s1
    hz=$(getconf CLK_TCK)
    read -r u0 s0 < <(awk '{print $14, $15}' /proc/$pid/stat)
    sleep "$s"
    read -r u1 s1 < <(awk '{print $14, $15}' /proc/$pid/stat)
    awk -v d=$(( u1 + s1 - u0 - s0 )) -v hz="$hz" -v s="$s" -v rss="$(awk '/VmRSS/ {print $2}' /proc/$pid/status)" \
        'BEGIN { printf "%.2f %d\n", 100 * d / hz / s, rss }'
}

DISPLAY=$disp "$build/lullora" --package "$package" --windowed 540x960 --data-dir "$work/data" --stats >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 100); do grep -q "control ground_mc/river_mc/river_btn" "$work/app.log" && break; sleep 0.1; done

# The three loops on, tapped in the window where the app says they are (kept inside it:
# without the layout pass the river's centre lies just below a 960-high window).
place() {  # "lullora: control NAME at X Y [(PATH)]" -> X Y
    awk -v p="control $1 at " 'index($0, p) { for (i = 1; i < NF; ++i) if ($i == "at") { print $(i+1), ($(i+2) > 950 ? 950 : $(i+2)); exit } }' "$work/app.log"
}
playing() { tail -1 < <(grep "lullora: effect $1 " "$work/app.log") | grep -q " on playing"; }
for fx in fire:ground_mc/fire_mc footPrint:ground_mc/footPrint_mc river:ground_mc/river_mc/river_btn; do
    name=${fx%%:*} path=${fx#*:}
    for _ in 1 2 3; do
        playing "$name" && break
        read -r x y < <(place "$path")
        DISPLAY=$disp xdotool mousemove "$x" "$y" click 1
        sleep 1.5
    done
    playing "$name" || { echo "night_cpu: the $name loop did not start" >&2; exit 1; }
done
sleep 2
read -r app_cpu app_rss < <(measure "$app_pid" "$secs")
grep "lullora: music" "$work/app.log" | tail -1
# The same app with the snow switched off (the star sky): the snowfall's own share.
read -r x y < <(place snow_star_con_btn)
DISPLAY=$disp xdotool mousemove "$x" "$y" click 1
sleep 2
read -r sky_cpu sky_rss < <(measure "$app_pid" "$secs")
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true

track=$(ls "$package"/music/music/*.mp3 | head -1)
fx="$package/music/effect"
"$build/bench/snow/mixer_loops" $(( secs + 5 )) "$track" "$fx/fire.mp3" "$fx/footPrint.mp3" "$fx/river.mp3" &
min_pid=$!
sleep 2
read -r min_cpu min_rss < <(measure "$min_pid" "$secs")

printf "%-42s %8s %10s\n" "" "CPU %" "RSS MiB"
printf "%-42s %8s %10d\n" "app: snow, music + 3 loops" "$app_cpu" $(( app_rss / 1024 ))
printf "%-42s %8s %10d\n" "app: star sky (snow off), music + 3 loops" "$sky_cpu" $(( sky_rss / 1024 ))
printf "%-42s %8s %10d\n" "minimal SDL2_mixer: music + 3 loops" "$min_cpu" $(( min_rss / 1024 ))
awk -v a="$app_cpu" -v m="$min_cpu" 'BEGIN { if (m > 0) printf "ratio app / minimal: %.1f\n", a / m }'
