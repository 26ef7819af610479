#!/usr/bin/env bash
# "Tonight as last night" across real restarts of the app in a window under Xvfb: a mix
# set by real keys and a click (the loop mode, the track, the fire), the app closed as a
# closed terminal closes it (SIGHUP); the next start, with the setting on, plays that
# mix; R turns the setting off and the start after is the usual one.
set -euo pipefail
app=$1 package=$2
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
source "$(dirname "$0")/xvfb.sh"
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

fail() { echo "FAIL: $*"; grep -v '^lullora: \(control\|effect\)' "$work/out" | tail -8; exit 1; }
reports() { grep -c '^lullora: music' "$work/out" || true; }
last() { grep '^lullora: music' "$work/out" | tail -1; }
# The mix a report shows: the track's number, the loop mode, the effects on.
mix() {
    last | sed -E 's/^lullora: music "([0-9]+)\..* ms (playing|stopped) ([a-z_]+) volume [0-9.]+ \|(.*)/\1 \3 \4/' |
        awk '{printf "%s %s", $1, $2; for (i = 3; i <= NF; i += 3) if ($(i + 1) == "on") printf " %s", $i; print ""}'
}
fresh() { local n; n=$(reports); for _ in $(seq 100); do (( $(reports) > n )) && return; sleep 0.1; done; fail "no report"; }
run() {  # a start with these flags, up to its first report of the music
    "$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" "$@" >"$work/out" 2>&1 &
    app_pid=$!
    for _ in $(seq 150); do (( $(reports) >= 1 )) && return; sleep 0.1; done
    fail "the app did not start"
}
end() { kill -HUP "$app_pid"; wait "$app_pid" || fail "it did not end cleanly"; app_pid=; }
key() { xdotool key "$1"; fresh; fresh; }

run --seed 3 --resume-mix on
# The fire, by a click where the app says it is.
for _ in $(seq 50); do grep -q '^lullora: control ground_mc/fire_mc at' "$work/out" && break; sleep 0.1; done
xy=$(grep '^lullora: control ground_mc/fire_mc at' "$work/out" | head -1 | awk '{print $5, $6}')
[[ -n "$xy" ]] || fail "no fire control"
xdotool mousemove $xy click 1
key l       # repeat one track
key Right   # the next track
key Right
set_mix=$(mix)
[[ "$set_mix" == *" one_roop fire" ]] || fail "the mix was not set: $set_mix"
end
echo "set: $set_mix (track, loop mode, effects on)"

for seed in 4 5; do  # whatever track these starts would draw
    run --seed $seed
    fresh
    [[ "$(mix)" == "$set_mix" ]] || fail "the start with seed $seed plays $(mix), not $set_mix"
    grep -q '^lullora: effect fire on playing' "$work/out" || fail "the fire is on but silent"
    echo "restart (seed $seed): $(mix)"
    [[ $seed == 5 ]] && key r  # the setting off, from now on
    end
done

run --seed 4
fresh
[[ "$(mix)" != *one_roop* && "$(mix)" != *fire* ]] || fail "with the setting off the start resumed: $(mix)"
echo "after R: the usual start, $(mix)"
end
echo ok
