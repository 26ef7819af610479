#!/usr/bin/env bash
# The night's cost side by side with its yardsticks, in one run: the app in a window under
# Xvfb, the reference animation (`refanim shifted`: a still backdrop, 70 soft flakes from
# pre-shifted copies, damaged rectangles only, the same music and loops; its backdrop is the
# app's own picture with the snow off) on a second server, and the audio player (the same
# music and loops, no window), all on SDL's disk audio driver writing to /dev/null.
# The three run at once and are read over the same windows, case after case, round after
# round: the whole night (music, fire, footsteps, river, snow), the star sky, and the app's
# window unmapped. Printed: CPU % of one core (from the threads' scheduler times) and RSS,
# the medians over the rounds, and the ratios app / reference and app / audio player.
# Usage: bench/snow/night_cpu.sh [options] BUILD_DIR [SECONDS] [PACKAGE_DIR]
#   SECONDS        each case's window (default 15)
#   --rounds N     rounds of the three cases (default 2)
#   --sizes LIST   window sizes (default "540x960 1080x1920")
#   --long MIN     then the night in the window for MIN minutes, RSS once a minute
#   --threads      the app's CPU split by thread in every case
# The yardsticks' sources are read from LULLORA_YARDSTICKS (default ../shared/yardsticks
# beside the checkout, else /work/shared/yardsticks) and built with gcc into a scratch dir.
set -euo pipefail
rounds=2 sizes="540x960 1080x1920" long=0 threads=0 pos=()
while (( $# )); do
    case $1 in
        --rounds) rounds=$2; shift 2 ;;
        --sizes) sizes=$2; shift 2 ;;
        --long) long=$2; shift 2 ;;
        --threads) threads=1; shift ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) pos+=("$1"); shift ;;
    esac
done
build=${pos[0]:-build} secs=${pos[1]:-15} package=${pos[2]:-${pos[0]:-build}/package}
here=$(cd "$(dirname "$0")" && pwd)
ys=${LULLORA_YARDSTICKS:-$here/../../../shared/yardsticks}
[[ -f $ys/refanim.c ]] || ys=/work/shared/yardsticks
[[ -f $ys/refanim.c && -f $ys/player.c ]] || { echo "night_cpu: no yardsticks in $ys (set LULLORA_YARDSTICKS)" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

# shellcheck disable=SC2046
gcc -O2 "$ys/refanim.c" -o "$work/refanim" $(sdl2-config --cflags --libs) -lSDL2_mixer \
    $(pkg-config --cflags --libs pixman-1 libpng) -lm
# shellcheck disable=SC2046
gcc -O2 "$ys/player.c" -o "$work/player" $(sdl2-config --cflags --libs) -lSDL2_mixer

# shellcheck source=bench/snow/xserver.sh
source "$here/xserver.sh"

# CPU nanoseconds of every thread of a process, one "tid name ns" line each (threads may share a name).
threads_ns() { for t in /proc/$1/task/*; do echo "${t##*/} $(tr ' ' _ <"$t/comm") $(cut -d' ' -f1 "$t/schedstat")"; done 2>/dev/null; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

# One window of $secs over the three processes: "app_cpu ref_cpu player_cpu app_rss ref_rss player_rss [split]".
window() {
    local a0 r0 p0 a1 r1 p1
    a0=$(threads_ns "$app"); r0=$(threads_ns "$ref"); p0=$(threads_ns "$player")
    sleep "$secs"
    a1=$(threads_ns "$app"); r1=$(threads_ns "$ref"); p1=$(threads_ns "$player")
    # By thread: one that started meanwhile counts from 0, one that ended is left out.
    local sum='NR == FNR { t0[$1] = $3; next } { x = $3 - t0[$1]; d[$2] += x; all += x }'
    local ac rc pc split
    ac=$(awk -v s="$secs" "$sum"' END { printf "%.3f", all / 1e7 / s }' <(echo "$a0") <(echo "$a1"))
    rc=$(awk -v s="$secs" "$sum"' END { printf "%.3f", all / 1e7 / s }' <(echo "$r0") <(echo "$r1"))
    pc=$(awk -v s="$secs" "$sum"' END { printf "%.3f", all / 1e7 / s }' <(echo "$p0") <(echo "$p1"))
    split=$(awk -v s="$secs" "$sum"' END { for (n in d) if (d[n] > 0) printf "%s=%.3f,", n, d[n] / 1e7 / s }' \
        <(echo "$a0") <(echo "$a1"))
    echo "$ac $rc $pc $(rss_kib "$app") $(rss_kib "$ref") $(rss_kib "$player") ${split%,}"
}

tap() { DISPLAY=$adisp xdotool mousemove "$1" "$2" click 1; }
# "lullora: control NAME at X Y [(PATH)]" -> X Y, kept inside the window.
place() {
    awk -v p="control $1 at " -v h="$H" 'index($0, p) { for (i = 1; i < NF; ++i) if ($i == "at") {
        print $(i+1), ($(i+2) > h - 10 ? h - 10 : $(i+2)); exit } }' "$work/app.log"
}
playing() { tail -1 < <(grep "lullora: effect $1 " "$work/app.log") | grep -q " on playing"; }
toggle_sky() { read -r x y < <(place snow_star_con_btn); tap "$x" "$y"; sleep 2; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

track=$(ls "$package"/music/music/*.mp3 | head -1)
fxdir="$package/music/effect"
loops=("$fxdir/fire.mp3" "$fxdir/footPrint.mp3" "$fxdir/river.mp3")

printf "night_cpu: %s s windows, %s rounds, CPU %% of one core, RSS MiB; app %s\n" "$secs" "$rounds" "$(git -C "$here" describe --always --dirty 2>/dev/null || echo '?')"
for size in $sizes; do
    W=${size%x*} H=${size#*x}
    xserver adisp "$size"
    xserver rdisp "$size"
    DISPLAY=$adisp "$build/lullora" --package "$package" --windowed "$size" --data-dir "$work/data-$size" --stats \
        >"$work/app.log" 2>&1 &
    app=$!; pids+=("$app")
    for _ in $(seq 200); do grep -q "control ground_mc/river_mc/river_btn" "$work/app.log" && break; sleep 0.1; done
    grep -q "control snow_star_con_btn" "$work/app.log" || { echo "night_cpu: the app did not come up" >&2; cat "$work/app.log" >&2; exit 1; }
    # The reference's backdrop: the app's own picture with the snow off.
    toggle_sky
    DISPLAY=$adisp xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$work/backdrop.png"
    toggle_sky
    for fx in fire:ground_mc/fire_mc footPrint:ground_mc/footPrint_mc river:ground_mc/river_mc/river_btn; do
        name=${fx%%:*} path=${fx#*:}
        for _ in 1 2 3; do
            playing "$name" && break
            read -r x y < <(place "$path")
            tap "$x" "$y"
            sleep 1.5
        done
        playing "$name" || { echo "night_cpu: the $name loop did not start" >&2; exit 1; }
    done
    DISPLAY=$rdisp "$work/refanim" shifted "$W" "$H" "$work/backdrop.png" 70 "$track" "${loops[@]}" 2>"$work/ref.log" &
    ref=$!; pids+=("$ref")
    "$work/player" 0 "$track" "${loops[@]}" 2>"$work/player.log" &
    player=$!; pids+=("$player")
    wid=$(DISPLAY=$adisp xdotool search --name Lullora | head -1)
    sleep 3
    : >"$work/rows"
    for r in $(seq "$rounds"); do
        echo "night $(window)" >>"$work/rows"
        DISPLAY=$adisp xdotool windowunmap "$wid"; sleep 1
        echo "unmapped $(window)" >>"$work/rows"
        DISPLAY=$adisp xdotool windowmap "$wid"; sleep 1
        toggle_sky
        echo "sky $(window)" >>"$work/rows"
        toggle_sky; sleep 2
    done
    echo
    echo "$size ($(grep "lullora: music" "$work/app.log" | tail -1 | sed -E 's/.*music (".*") at.*(playing|stopped).*/\1 \2/'))"
    printf "  %-22s %8s %8s %8s %9s %9s   %s\n" case app ref player "app/ref" "app/play" "RSS app ref player"
    for c in night sky unmapped; do
        a=$(awk -v c=$c '$1 == c {print $2}' "$work/rows" | median)
        rf=$(awk -v c=$c '$1 == c {print $3}' "$work/rows" | median)
        p=$(awk -v c=$c '$1 == c {print $4}' "$work/rows" | median)
        ra=$(awk -v c=$c '$1 == c {print $5}' "$work/rows" | median)
        rr=$(awk -v c=$c '$1 == c {print $6}' "$work/rows" | median)
        rp=$(awk -v c=$c '$1 == c {print $7}' "$work/rows" | median)
        label=$c; [[ $c == night ]] && label="night (snow)"; [[ $c == sky ]] && label="star sky"
        awk -v l="$label" -v a="$a" -v r="$rf" -v p="$p" -v ra="$ra" -v rr="$rr" -v rp="$rp" 'BEGIN {
            printf "  %-22s %8.2f %8.2f %8.2f %8.2fx %8.2fx   %d %d %d\n", l, a, r, p, (r > 0 ? a / r : 0),
                   (p > 0 ? a / p : 0), ra / 1024, rr / 1024, rp / 1024 }'
        if (( threads )); then
            awk -v c=$c '$1 == c { print "      app threads:", $8 }' "$work/rows"
        fi
    done
    # Per-window ratios, to see the spread.
    awk '{ printf "  window %-9s app/ref %.2fx app/player %.2fx\n", $1, ($3 > 0 ? $2 / $3 : 0), ($4 > 0 ? $2 / $4 : 0) }' "$work/rows"
    if (( long > 0 )); then
        echo "  RSS of the night in the window over $long min (MiB):"
        line=""
        for m in $(seq 0 "$long"); do
            line+=" $(( $(rss_kib "$app") / 1024 ))"
            (( m < long )) && sleep 60
        done
        echo " $line"
        awk '/VmHWM/ { printf "  peak %d MiB\n", $2 / 1024 }' "/proc/$app/status"
    fi
    kill "$ref"; wait "$ref" 2>/dev/null || true
    sed -n 's/^refanim/  refanim/p' "$work/ref.log"
    # The player never reads SDL's events, so SIGTERM (a quit event there) does not end it.
    kill "$app" 2>/dev/null || true
    kill -KILL "$player" 2>/dev/null || true
    wait "$app" "$player" 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    pids=()
done
