#!/usr/bin/env bash
# Profiles the app playing music in a window under Xvfb (the idle night: nothing pressed)
# with perf, and prints the top entries by own and by inclusive cost.
# Usage: bench/music/profile.sh BUILD_DIR [SECONDS] [WxH]   (default 30 s, 540x960)
#        PACKAGE=DIR the package (default BUILD_DIR/package), APP=binary.
set -euo pipefail
build=${1:-build} secs=${2:-30} size=${3:-540x960}
app=${APP:-$build/lullora} package=${PACKAGE:-$build/package}
work=$(mktemp -d)
app_pid= xvfb_pid=
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
Xvfb -displayfd 3 -screen 0 1200x2000x24 -nolisten tcp >/dev/null 2>&1 3>"$work/display" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
DISPLAY=:$(head -1 "$work/display") "$app" --package "$package" --windowed "$size" --data-dir "$work/data" \
    >"$work/app.log" 2>&1 &
app_pid=$!
sleep 4
perf record -q -g -F 999 -p "$app_pid" -o "$work/perf.data" -- sleep "$secs" >/dev/null 2>&1
[[ -z ${KEEP:-} ]] || cp "$work/perf.data" "$KEEP"
report() { perf report -i "$work/perf.data" -g none --stdio "$@" 2>/dev/null | grep -E '^ +[0-9]' | cut -c1-120; }
echo "== by library"
report --no-children --sort dso | head -12 || true
echo "== own cost (self), top 25"
report --no-children --sort dso,symbol | head -25 || true
echo "== inclusive cost (children), top 30"
report --children --sort symbol | head -30 || true
