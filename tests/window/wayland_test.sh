#!/usr/bin/env bash
# The app as a native Wayland client of a real compositor: weston on its X11 backend inside
# Xvfb (xdotool presses and types into weston's window; a capture of Xvfb's screen is
# weston's output). The app is given no X display, so SDL can only choose Wayland. The
# window shows the frame the headless screenshot shows, F11 toggles full screen, a press
# and a key reach the controls, Escape quits. Skips (77) only when weston cannot start.
set -euo pipefail
app=$1 package=$2 pngdiff=$3
work=$(mktemp -d)
app_pid= xvfb_pid= weston_pid=
trap 'kill $app_pid $weston_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
command -v weston >/dev/null || { echo "SKIP: weston missing (scripts/setup installs it)"; exit 77; }

W=700 H=1060         # weston's output
AW=540 AH=960        # the app's window
source "$(dirname "$0")/xvfb.sh"
start_xvfb "${W}x${H}x24"
mkdir -m 700 "$work/run" "$work/no-decorations"
export XDG_RUNTIME_DIR=$work/run
# A plain background of one colour the scene never has at its edges: what is not it is a
# window. No panel, no animations, no on-screen keyboard.
bg=10c010
cat >"$work/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff$bg
panel-position=none
animation=none
startup-animation=none
locking=false
[input-method]
path=
EOF
weston --backend=x11-backend.so --use-pixman --width=$W --height=$H --socket=wayland-test \
       --config="$work/weston.ini" --log="$work/weston.log" &
weston_pid=$!
for _ in $(seq 300); do
    [[ -S "$work/run/wayland-test" ]] && grep -q 'launching.*desktop-shell' "$work/weston.log" 2>/dev/null && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -S "$work/run/wayland-test" ]] || ! kill -0 "$weston_pid" 2>/dev/null; then
    cat "$work/weston.log" 2>/dev/null || true
    echo "SKIP: weston did not start"
    exit 77
fi
echo "weston $(weston --version | awk '{print $2}') on $DISPLAY"

fail() { echo "FAIL: $*"; cat "$work/out" 2>/dev/null || true; exit 1; }
capture() { xwd -root -silent | xwdtopnm 2>/dev/null; }
# The box of everything that is not the background: "x y w h". Weston draws its pointer
# into its output, so two captures: the pointer parked in the bottom-right corner leaves
# the left and top edges true, parked in the top-left corner the right and bottom ones.
sync_pointer() { xdotool mousemove $((W - 1)) $((H - 1)) mousemove 0 0; }
edges() { capture | pnmcrop -reportfull -bg-color="rgb:${bg:0:2}/${bg:2:2}/${bg:4:2}" 2>/dev/null || true; }
window_box() {
    local a b l t r d
    xdotool mousemove $((W - 1)) $((H - 1)); sleep 0.1
    a=$(edges)
    sync_pointer; sleep 0.1
    b=$(edges)
    [[ -n "$a" && -n "$b" ]] || { echo "none"; return; }  # all background: no window
    read -r l _ t _ _ <<<"$a"
    read -r _ r _ d _ <<<"$b"
    echo $((-l)) $((-t)) $((W + r + l)) $((H + d + t))
}
# Waits until the window's box has this size; sets X Y to its place.
wait_size() {
    local want=$1 box=""
    for _ in $(seq 100); do
        box=$(window_box)
        [[ "${box#* * }" == "$want" ]] && { read -r X Y _ <<<"$box"; return; }
        sleep 0.2
    done
    fail "the window did not become $want (last: $box)"
}
wait_line() { for _ in $(seq 300); do grep -q "$1" "$work/out" && return; sleep 0.1; done; fail "no line '$1'"; }
# The app as a Wayland client only: no X display to fall back on.
start_app() {
    env -u DISPLAY WAYLAND_DISPLAY=wayland-test LIBDECOR_PLUGIN_DIR="$work/no-decorations" \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
        "$app" --package "$package" --windowed ${AW}x${AH} --stats --data-dir "$work/data" "$@" >"$work/out" 2>&1 &
    app_pid=$!
}
wait_exit() {
    local status=""
    for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "the app did not end"
    wait "$app_pid" && status=0 || status=$?
    app_pid=
    [[ "$status" == 0 ]] || fail "the app ended with status $status"
}

# 1. The window opens and shows the held frame of the headless screenshot; F11 toggles full
#    screen; Escape quits.
"$app" --package "$package" --screen ${AW}x${AH} --screenshot "$work/shot.png" --frames 45 --seed 3 >/dev/null
start_app --frames 45 --seed 3
wait_line 'held at tick'
wait_size "$AW $AH"
echo "window at $X $Y"
matched=""
for _ in $(seq 50); do
    capture | pamcut -left "$X" -top "$Y" -width $AW -height $AH | pnmtopng >"$work/window.png"
    "$pngdiff" "$work/window.png" "$work/shot.png" 8 0.002 >"$work/diff" && { matched=1; break; }
    sleep 0.2
done
cat "$work/diff"
[[ -n "$matched" ]] || fail "the window does not show the screenshot's frame"
[[ -n "${LULLORA_KEEP_SHOT:-}" ]] && cp "$work/window.png" "$LULLORA_KEEP_SHOT"

xdotool key F11
wait_size "$W $H"
echo "F11: full screen, ${W}x${H}"
xdotool key F11
wait_size "$AW $AH"
echo "F11: a ${AW}x${AH} window again"
xdotool key Escape
wait_exit
echo "Escape: ended with status 0"

# 2. A press on a control and a key reach the app.
start_app --seed 5
wait_line '^lullora: control next_btn at'
wait_size "$AW $AH"
reports() { grep -c '^lullora: music' "$work/out"; }
last() { grep '^lullora: music' "$work/out" | tail -1; }
title() { last | sed -E 's/^lullora: music "([^"]*)".*/\1/'; }
# Waits for a report made wholly after the action.
settle() { local n=$1; for _ in $(seq 100); do (( $(reports) > n + 1 )) && return; sleep 0.1; done; fail "no report"; }
settle 0
first=$(title)
read -r cx cy < <(grep '^lullora: control next_btn at' "$work/out" | head -1 | awk '{print $5, $6}')
n=$(reports)
# Weston's X11 backend moves its pointer by the X pointer's steps: from a corner where
# both stop, the step to the control lands on it.
sync_pointer
xdotool mousemove $((X + cx)) $((Y + cy)) click 1
settle "$n"
second=$(title)
[[ "$second" != "$first" ]] || fail "the press on next did not change the track ($first)"
echo "press on next: $first -> $second"
n=$(reports)
xdotool key space
settle "$n"
[[ "$(last)" == *" stopped "* ]] || fail "space did not stop the music: $(last)"
echo "space: stopped"
xdotool key Escape
wait_exit
echo "ok"
