#!/usr/bin/env bash
# The Debian package as a user meets it (a step of .ci/run, after scripts/package; it
# installs into the system, so it is not one of the suite's tests): lintian finds no
# error, `apt-get install ./the.deb` installs it, the installed launcher's command starts
# the app in a window (Xvfb) that plays its music, and Escape ends it; the package is
# purged again at the end.
set -euo pipefail
deb=$(realpath "$1")
work=$(mktemp -d)
app_pid= xvfb_pid=
if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
cleanup() {
    kill $app_pid $xvfb_pid 2>/dev/null || true
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -q lullora >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/out" 2>/dev/null || true; exit 1; }

lintian --fail-on error "$deb" 2>/dev/null || fail "lintian reports errors"
echo "lintian: no errors"

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt-get install"; }
[[ "$(dpkg-query -W -f='${Status} ${Version}' lullora)" == "install ok installed $(dpkg-deb -f "$deb" Version)" ]] \
    || fail "dpkg does not list the package as installed"
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' lullora)"

# The launcher's command, as a desktop runs it (field codes dropped), from a home of the test's own.
launcher=/usr/share/applications/lullora.desktop
desktop-file-validate "$launcher" || fail "desktop-file-validate"
cmd=$(sed -n 's/^Exec=//p' "$launcher" | sed -E 's/ ?%[fFuUdDnNickvm]//g')
[[ -n "$cmd" ]] || fail "the launcher has no Exec"
[[ "$(command -v "${cmd%% *}")" == /usr/bin/* ]] || fail "the launcher's command $cmd is not the installed one"

source "$(dirname "$0")/../window/xvfb.sh"
start_xvfb
mkdir -p "$work/home"
# The disk audio driver writes what the app plays to a file: the music is heard there.
(cd "$work/home" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work/audio.raw" exec $cmd) >"$work/out" 2>&1 &
app_pid=$!
heard=""
for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || fail "the app ended by itself"
    xdotool search --name '^Lullora$' >/dev/null 2>&1 && [[ -s "$work/audio.raw" ]] \
        && (( $(head -c 4000000 "$work/audio.raw" | tr -d '\0' | wc -c) > 10000 )) && { heard=1; break; }
    sleep 0.1
done
[[ -n "$heard" ]] || fail "no window with music from the launcher's command"
echo "the launcher's command ($cmd) opened the window and plays music"
xdotool key Escape
for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Escape did not end the app"
status=0; wait "$app_pid" || status=$?
app_pid=
(( status == 0 )) || fail "the app ended with status $status"
[[ -s "$work/home/data/lullora/stores.db" ]] || fail "no stores in the user's data directory"

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -q lullora >/dev/null
[[ ! -e /usr/bin/lullora && ! -e /usr/share/lullora ]] || fail "purging left files behind"
echo "purged; ok"
