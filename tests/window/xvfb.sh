# Sourced by the window tests: starts an X server on a display number it picks itself
# (so parallel runs never collide), exports DISPLAY and sets xvfb_pid. Needs $work.
start_xvfb() {
    local size=${1:-540x960x24}
    command -v Xvfb >/dev/null || { echo "Xvfb missing: run scripts/setup"; exit 1; }
    exec {xvfb_fd}<> <(:)
    Xvfb -displayfd "$xvfb_fd" -screen 0 "$size" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local n=""
    read -r -t 10 n <&"$xvfb_fd" || true
    exec {xvfb_fd}<&-
    [[ -n "$n" ]] || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
    export DISPLAY=:$n
}
