#!/usr/bin/env bash
# Two builds of the app side by side, each in its own Xvfb window of the same size with the
# three nature sounds on (and the star sky with "sky"), read over the same windows of time:
# CPU % of one core of each and the second's over the first's, then both RSS. The night's
# cost moves from run to run by more than most changes do; side by side it moves much less.
# Usage: bench/snow/side_by_side.sh BUILD_A BUILD_B PACKAGE_DIR WxH SECONDS ROUNDS [sky]
set -euo pipefail
(( $# >= 6 )) || { sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 1; }
builds=("$1" "$2") package=$3 size=$4 secs=$5 rounds=$6 sky=${7:-}
H=${size#*x}
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

# shellcheck source=bench/snow/xserver.sh
source "$(cd "$(dirname "$0")" && pwd)/xserver.sh"
# "lullora: control NAME at X Y" in log $2 -> X Y, kept inside the window.
place() {
    awk -v p="control $1 at " -v h="$H" 'index($0, p) { for (i = 1; i < NF; ++i) if ($i == "at") {
        print $(i+1), ($(i+2) > h - 10 ? h - 10 : $(i+2)); exit } }' "$2"
}
tap() { DISPLAY=$1 xdotool mousemove "$2" "$3" click 1; }
ns() { local t=0 x; for x in /proc/"$1"/task/*/schedstat; do t=$((t + $(cut -d' ' -f1 "$x"))); done; echo "$t"; }

app=()
disp=""
for k in 0 1; do
    xserver disp "$size"
    log="$work/$k.log"
    DISPLAY=$disp "${builds[$k]}/lullora" --package "$package" --windowed "$size" --data-dir "$work/data-$k" --stats \
        >"$log" 2>&1 &
    app[k]=$!
    pids+=("${app[k]}")
    for _ in $(seq 200); do grep -q "control ground_mc/river_mc/river_btn" "$log" && break; sleep 0.1; done
    for path in ground_mc/fire_mc ground_mc/footPrint_mc ground_mc/river_mc/river_btn; do
        read -r x y < <(place "$path" "$log")
        tap "$disp" "$x" "$y"
        sleep 1.5
    done
    if [[ -n $sky ]]; then
        read -r x y < <(place snow_star_con_btn "$log")
        tap "$disp" "$x" "$y"
        sleep 1
    fi
    echo "build $k ($(basename "$(dirname "${builds[$k]}/x")")): $(grep "lullora: effect" "$log" | tail -3 | awk '{printf "%s %s %s; ", $3, $4, $5}')"
done
sleep 3
for _ in $(seq "$rounds"); do
    a0=$(ns "${app[0]}"); b0=$(ns "${app[1]}")
    sleep "$secs"
    a1=$(ns "${app[0]}"); b1=$(ns "${app[1]}")
    awk -v a=$((a1 - a0)) -v b=$((b1 - b0)) -v s="$secs" \
        'BEGIN { printf "A %.2f  B %.2f  B/A %.2f\n", a / 1e7 / s, b / 1e7 / s, b / a }'
done
echo "RSS MiB A $(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/${app[0]}/status") B $(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/${app[1]}/status")"
