#!/usr/bin/env bash
# Prints CPU % and RSS of the app playing music in a window under Xvfb (scene animating),
# beside a minimal SDL2_mixer program playing the same file at the same time, both on SDL's
# disk audio driver writing to /dev/null (decoding and mixing as on a device). One run per
# window size and night: music alone, then music with the fire, the footprints and the river
# switched on by real clicks; the two programs are measured over the same seconds.
# Usage: bench/music/playing.sh BUILD_DIR [SECONDS] [WxH ...]   (default 60 s, 540x960 1080x1920)
#        APP=/path/to/lullora overrides the app binary (for before / after runs), PACKAGE=DIR
#        the package (default BUILD_DIR/package), NIGHTS="music loops" the nights to run.
set -euo pipefail
build=${1:-build} secs=${2:-60}
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(540x960 1080x1920)
app=${APP:-$build/lullora} package=${PACKAGE:-$build/package}
work=$(mktemp -d)
app_pid= min_pid= xvfb_pid=
trap 'kill $app_pid $min_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

# The server picks a free display and writes its number on fd 3.
Xvfb -displayfd 3 -screen 0 1200x2000x24 -nolisten tcp >/dev/null 2>&1 3>"$work/display" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
disp=:$(head -1 "$work/display")

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

track=$(ls "$package"/music/music/*.mp3 | head -1)
printf "%-11s %-30s %8s %10s\n" "window" "" "CPU %" "RSS MiB"
# Clicks the control the app's --stats lines place (window coordinates).
click() {
    local xy win
    for _ in $(seq 100); do xy=$(grep "^lullora: control $1 at" "$work/app.log" | head -1 | awk '{print $5, $6}'); [[ -n $xy ]] && break; sleep 0.1; done
    [[ -n $xy ]] || { echo "no control $1" >&2; return 1; }
    win=$(DISPLAY=$disp xdotool search --pid "$app_pid" 2>/dev/null | tail -1)
    # A control's point can lie just past the window's edge (the river's in a 540x960 one):
    # press inside it, on the nearest pixel.
    read -r x y <<<"$xy"
    x=$(( x < ${size%x*} ? x : ${size%x*} - 2 )) y=$(( y < ${size#*x} ? y : ${size#*x} - 2 ))
    DISPLAY=$disp xdotool mousemove --window "$win" "$x" "$y" click 1
    sleep 0.5
}
for size in "${sizes[@]}"; do
  for night in ${NIGHTS:-music loops}; do
    DISPLAY=$disp "$app" --package "$package" --windowed "$size" --stats --data-dir "$work/data-$size-$night" \
        >"$work/app.log" 2>&1 &
    app_pid=$!
    "$build/bench/music/mixer_minimal" "$track" $(( secs + 12 )) &
    min_pid=$!
    sleep 4
    if [[ $night == loops ]]; then
        for c in ground_mc/fire_mc ground_mc/footPrint_mc ground_mc/river_mc/river_btn; do click "$c"; sleep 1; done
        sleep 1.5
        grep "^lullora: effect" "$work/app.log" | tail -3 | grep -c " on playing" | grep -qx 3 ||
            echo "warning: not all three loops playing ($(grep '^lullora: effect' "$work/app.log" | tail -3 | tr '\n' ';'))" >&2
    fi
    hz=$(getconf CLK_TCK)
    a0=$(ticks "$app_pid") m0=$(ticks "$min_pid")
    sleep "$secs"
    a1=$(ticks "$app_pid") m1=$(ticks "$min_pid")
    ar=$(rss "$app_pid") mr=$(rss "$min_pid")
    kill "$app_pid" "$min_pid"; wait "$app_pid" "$min_pid" 2>/dev/null || true
    app_pid= min_pid=
    awk -v s="$size" -v a=$(( a1 - a0 )) -v m=$(( m1 - m0 )) -v hz="$hz" -v t="$secs" -v ar="$ar" -v mr="$mr" -v n="$night" 'BEGIN {
        ac = 100 * a / hz / t; mc = 100 * m / hz / t
        printf "%-11s %-30s %8.2f %10.1f\n", s, n == "loops" ? "app: music, three loops" : "app: music", ac, ar / 1024
        printf "%-11s %-30s %8.2f %10.1f\n", "", "minimal SDL2_mixer player", mc, mr / 1024
        if (mc > 0) printf "%-11s ratio app / minimal: %.1f\n", "", ac / mc
    }'
  done
done
