#!/usr/bin/env bash
# Starting and ending the app from the command line: what a wrong start says (one line,
# a non-zero status), a pointer and key script before a screenshot, and how long Escape
# takes from the key to the end of the process (printed, not judged).
set -euo pipefail
app=$1 package=$2 pngdiff=$3 music=${4:-$2}  # music: a package with the tracks
work=$(mktemp -d)
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= xvfb_pid=
fail() { echo "FAIL: $*"; exit 1; }
# Runs the app; sets rc and out (both streams).
run() { set +e; out=$(timeout 20 "$app" "$@" 2>&1); rc=$?; set -e; }
lines() { grep -c . <<<"$out" || true; }

# No display: one clear line and a non-zero status, at once.
set +e; out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$app" --package "$package" --windowed 2>&1); rc=$?; set -e
(( rc != 0 && rc != 124 )) || fail "no display: status $rc"
[[ $(lines) == 1 && "$out" == *"no display"* ]] || fail "no display: $out"
echo "no display: $out"

# A package that is missing or has no readable scene: the line names the directory, and no
# picture is written.
mkdir "$work/empty"
for dir in "$work/none" "$work/empty"; do
    run --package "$dir" --screenshot "$work/blank.png"
    (( rc != 0 )) || fail "package $dir: status 0"
    [[ $(lines) == 1 && "$out" == *"$dir"* && "$out" != *"?"* ]] || fail "package $dir: $out"
    [[ ! -e "$work/blank.png" ]] || fail "package $dir: a blank PNG was written"
    echo "package $dir: $out"
done

# Sizes no screen has, and a window of no size.
for args in "--screen 16384x16384" "--windowed 0x0"; do
    run --package "$package" $args
    (( rc == 2 )) || fail "$args: status $rc"
    [[ "$(head -1 <<<"$out")" == *"wants WxH with each side from 1 to 8192, not ${args#* }" ]] || fail "$args: $out"
done

# An unsupported language: one line, then English.
run --package "$package" --lang xx --screenshot "$work/xx.png"
(( rc == 0 )) || fail "--lang xx: status $rc"
[[ "$out" == *'no UI language "xx"'*"using en"* ]] || fail "--lang xx: $out"
long=$(head -c 102400 /dev/zero | tr '\0' q)  # a value no language has, 100 KB long: cut in the line
run --package "$package" --lang "$long" --screenshot "$work/long.png"
(( rc == 0 && ${#out} < 200 )) || fail "--lang of 100 KB: status $rc, ${#out} characters said"
run --package "$package" --lang en --screenshot "$work/en.png"
"$pngdiff" "$work/xx.png" "$work/en.png" 0 0 || fail "--lang xx does not look like en"

# A script of presses and keys runs before the screenshot: L steps the loop button on, the
# same step as a press on it does.
printf 'key l\nwait 2\n' >"$work/keys.txt"
run --package "$package" --screenshot "$work/key.png" --input "$work/keys.txt"
(( rc == 0 )) || fail "--input: $out"
if "$pngdiff" "$work/key.png" "$work/en.png" 0 0 >/dev/null 2>&1; then fail "--input changed nothing"; fi
printf 'press 432 812\nrelease 432 812\nwait 2\n' >"$work/press.txt"  # pixels of the 540x960 picture
run --package "$package" --screenshot "$work/press.png" --input "$work/press.txt" --frames 1
(( rc == 0 )) || fail "--input press: $out"
"$pngdiff" "$work/press.png" "$work/key.png" 0 0 || fail "L and a press on the loop button differ"
printf 'press 10\n' >"$work/bad.txt"
run --package "$package" --screenshot "$work/bad.png" --input "$work/bad.txt"
(( rc == 2 )) && [[ "$out" == *"press wants X Y"* ]] || fail "a bad script: $rc $out"
echo "input scripts: L and a press on the loop button give the same picture"

# --stats with a screenshot: the picture's controls and state after the script. A script
# written from its places presses those controls: the fire's place switches the fire on.
report() { grep "$1" <<<"$out" | tail -1; }
place() { report "^lullora: control $1 at" | awk '{print $5, $6}'; }
run --package "$package" --screenshot "$work/s.png" --frames 30 --stats
(( rc == 0 )) || fail "--stats with a screenshot: $out"
for c in help_btn moon_mc fire_mc river_btn home_btn; do [[ -n "$(place $c)" ]] || fail "no place of $c: $out"; done
read -r hx hy <<<"$(place help_btn)"
(( hx >= 28 && hx <= 52 && hy >= 38 && hy <= 62 )) || fail "the help button is placed at $hx $hy, off its face (near 40 50)"
read -r fx fy <<<"$(place fire_mc)"
printf 'press %s %s\nrelease %s %s\nwait 2\n' "$fx" "$fy" "$fx" "$fy" >"$work/fire.txt"
run --package "$package" --screenshot "$work/fire.png" --frames 30 --input "$work/fire.txt" --stats
[[ "$(report '^lullora: music')" == *"| fire on "*"footPrint off "*"river off "* ]] ||
    fail "a press at the fire's place ($fx $fy) did not switch the fire alone on: $(report '^lullora: music')"
echo "--stats with a screenshot: the fire's place ($fx $fy) pressed by a script switches the fire on"

# The stores of --data-dir in a screenshot, as in a window: the volume a key lowered is there
# at the next run. A stored volume out of range reads the same in both lines of the report.
printf 'key down\nwait 2\n' >"$work/down.txt"
run --package "$package" --screenshot "$work/d1.png" --data-dir "$work/shot-data" --input "$work/down.txt" --stats
[[ "$(report '^lullora: music')" == *" volume 0.90 |"* ]] || fail "Down did not lower the volume: $out"
[[ -s "$work/shot-data/stores.db" ]] || fail "the screenshot kept no stores in --data-dir"
sqlite3 "$work/shot-data/stores.db" "INSERT OR REPLACE INTO store_values VALUES(CAST('rerede_RewardData_075' AS BLOB),
    CAST('fireVol' AS BLOB), 1, x'0000000000001440')"  # 5.0, more than the loudest
run --package "$package" --screenshot "$work/d2.png" --data-dir "$work/shot-data" --stats
[[ "$(report '^lullora: music')" == *" volume 0.90 |"* ]] || fail "the screenshot did not read --data-dir: $out"
[[ "$(report '^lullora: effect fire')" == *" volume 2.00" && "$(report '^lullora: music')" == *"| fire off 2.00 "* ]] ||
    fail "a stored fire volume of 5 is reported two ways: $(report '^lullora: effect fire') / $(report '^lullora: music')"
echo "--data-dir with a screenshot: the stored volume 0.90 read back; a stored 5.00 reads 2.00 in both lines"

# Without any track the music is not reported as playing.
mkdir "$work/no-music" && ln -s "$package/main" "$work/no-music/main"
run --package "$work/no-music" --screenshot "$work/n.png" --frames 60 --stats
[[ "$(report '^lullora: music')" == *" ms stopped "* ]] || fail "no track, but: $(report '^lullora: music')"
echo "no track: $(report '^lullora: music')"

# Escape in a window: from the key to the end of the process.
source "$(dirname "$0")/xvfb.sh"
start_xvfb
SDL_AUDIODRIVER=dummy "$app" --package "$music" --windowed --stats --data-dir "$work/d" >"$work/app.out" 2>&1 &
app_pid=$!
for _ in $(seq 100); do grep -q 'first frame presented' "$work/app.out" && break; sleep 0.1; done
grep -q 'first frame presented' "$work/app.out" || { cat "$work/app.out"; fail "no window"; }

# --stats: where each control that takes a press sits, a point inside the window; and once
# a second the music with the effects and the volumes.
for _ in $(seq 100); do grep -q '^lullora: control' "$work/app.out" && grep -q '^lullora: music .* | fire' "$work/app.out" &&
    break; sleep 0.1; done
for c in help_btn vol_con_btn moon_mc vol_tree_mc fire_mc footPrint_mc river_btn latter_box \
         list_1 list_12 prev_btn home_btn next_btn roop_mc; do
    read -r x y < <(grep "^lullora: control $c at" "$work/app.out" | head -1 | awk '{print $5, $6}') ||
        { cat "$work/app.out"; fail "--stats lists no control $c"; }
    (( x >= 0 && x < 540 && y >= 0 && y < 960 )) || fail "control $c at $x $y is outside the window"
done
grep -qE '^lullora: music "[^"]+" at [0-9]+ ms (playing|stopped) [a-z_]+ volume [0-9.]+ \| fire (on|off) [0-9.]+ footPrint (on|off) [0-9.]+ river (on|off) [0-9.]+$' \
    "$work/app.out" || { cat "$work/app.out"; fail "the report line lacks the effects"; }
echo "--stats: the controls inside the window, the effects in the report"
t0=$(date +%s%N)
xdotool key Escape
wait "$app_pid" || fail "Escape: status $?"
t1=$(date +%s%N)
app_pid=
echo "Escape to the end of the process: $(( (t1 - t0) / 1000000 )) ms"
