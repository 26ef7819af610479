# Sourced by the night's benchmarks. xserver VAR WxH: an Xvfb server of that size, its pid
# added to the caller's `pids`, its display (":N") put into the variable named VAR.
xserver() {
    local fd n=""
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "$2x24" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    read -r -t 10 n <&"$fd" || true
    exec {fd}<&-
    [[ -n $n ]] || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
    printf -v "$1" ':%s' "$n"
}
