#!/usr/bin/env bash
# Prints the idle app's cost in a 540x960 window under Xvfb: start-up to the first
# presented frame, CPU % of one core and RSS over a run (default 60 s).
# Usage: bench/window/idle.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:-build} secs=${2:-60}
app=$build/lullora package=$build/package
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
source "$(dirname "$0")/../../tests/window/xvfb.sh"
start_xvfb

t0=$(date +%s%N)
"$app" --package "$package" --windowed 540x960 --stats >"$work/out" 2>&1 &
app_pid=$!
until grep -q 'first frame' "$work/out"; do sleep 0.005; done
t1=$(date +%s%N)
echo "start-up to first presented frame: $(( (t1 - t0) / 1000000 )) ms (process launch to present)"
grep 'first frame' "$work/out"

hz=$(getconf CLK_TCK)
sleep 2
read -r u0 s0 < <(awk '{print $14, $15}' /proc/$app_pid/stat)
sleep "$secs"
read -r u1 s1 < <(awk '{print $14, $15}' /proc/$app_pid/stat)
rss=$(awk '/VmRSS/ {print $2}' /proc/$app_pid/status)
hwm=$(awk '/VmHWM/ {print $2}' /proc/$app_pid/status)
awk -v d=$(( u1 + s1 - u0 - s0 )) -v hz="$hz" -v s="$secs" \
  'BEGIN { printf "idle CPU over %d s: %.2f %% of one core\n", s, 100 * d / hz / s }'
echo "RSS: $(( rss / 1024 )) MiB (peak $(( hwm / 1024 )) MiB)"
