#!/usr/bin/env bash
# Prints what the app costs with its window seen and unseen: music playing and the fire,
# the footprints and the river on (clicked through the window), CPU % of one core over a
# run (default 60 s) visible, then the same with the window minimised and unmapped, each
# split into the main loop and the sound's thread. Runs on a private session bus when
# there is none, so the media controls are served as on a desktop.
# Usage: bench/window/unseen.sh BUILD_DIR [PACKAGE_DIR] [SECONDS]
set -euo pipefail
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- bash "$0" "$@"
fi
build=${1:-build} package=${2:-${1:-build}/package} secs=${3:-60}
app=$build/lullora
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
source "$(dirname "$0")/../../tests/window/xvfb.sh"
start_xvfb
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk} SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null}
"$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/d" >"$work/out" 2>&1 &
app_pid=$!
for _ in $(seq 100); do grep -q '^lullora: control' "$work/out" && break; sleep 0.1; done
for c in fire_mc footPrint_mc river_btn; do
    xy=$(grep "^lullora: control $c at" "$work/out" | head -1 | awk '{print $5, $6}')
    [[ -n "$xy" ]] && xdotool mousemove $xy click 1
    sleep 0.4
done
sleep 1.5
grep -E '^lullora: (media controls|no session bus)' "$work/out" || true
grep '^lullora: music' "$work/out" | tail -1
hz=$(getconf CLK_TCK)
# Ticks of every thread of the app, one "name ticks" line each.
ticks() { for t in /proc/$app_pid/task/*; do echo "$(tr ' ' _ <"$t/comm") $(awk '{print $14 + $15}' "$t/stat")"; done; }
cpu() {
    local before after
    before=$(ticks)
    sleep "$secs"
    after=$(ticks)
    awk -v hz="$hz" -v s="$secs" -v what="$1" '
        NR == FNR { t0[$1] += $2; next }
        { d = $2 - t0[$1]; all += d; part[$1] += d }
        END {
            printf "%s over %d s: %.2f %% of one core (", what, s, 100 * all / hz / s
            sep = ""
            for (n in part) { printf "%s%s %.2f", sep, n, 100 * part[n] / hz / s; sep = ", " }
            print ")"
        }' <(echo "$before") <(echo "$after")
}
cpu visible
wid=$(xdotool search --name Lullora | head -1)
xdotool windowminimize "$wid" 2>/dev/null || true
xdotool windowunmap "$wid"
sleep 1
cpu unseen
xdotool windowmap "$wid"
sleep 1
grep -E '^lullora: window' "$work/out"
# LULLORA_KEEP_SHOT=FILE keeps what the screen shows once the window is back.
if [[ -n "${LULLORA_KEEP_SHOT:-}" ]]; then
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$LULLORA_KEEP_SHOT"
    echo "the restored window: $LULLORA_KEEP_SHOT"
fi
grep '^lullora: music' "$work/out" | tail -1
