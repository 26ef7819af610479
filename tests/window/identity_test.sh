#!/usr/bin/env bash
# What the desktop is told about the app. Its sound stream on a real PulseAudio server
# started here (a null sink, in a private runtime directory), read back with pactl: the
# application's name, the stream's name, its role and the launcher's icon. And its
# screen-saver inhibit on a private session bus, seen by dbus-monitor: the app's name and
# the reason.
set -euo pipefail
app=$1 package=$2
work=$(mktemp -d)
trap 'kill $app_pid $monitor_pid $pulse_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
app_pid= monitor_pid= pulse_pid= xvfb_pid=
for tool in pulseaudio pactl dbus-monitor; do
    command -v $tool >/dev/null || { echo "SKIP: $tool missing (scripts/setup installs it)"; exit 77; }
done
if [[ -z "${IDENTITY_TEST_BUS:-}" ]]; then
    command -v dbus-run-session >/dev/null || { echo "SKIP: no dbus-run-session to start a session bus"; exit 77; }
    IDENTITY_TEST_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/xvfb.sh"
start_xvfb

mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run PULSE_SERVER=unix:$work/run/pulse/native
HOME=$work pulseaudio --daemonize=no -n --exit-idle-time=-1 --disable-shm=yes --log-target=file:"$work/pulse.log" \
    -L module-null-sink -L module-native-protocol-unix >/dev/null 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { cat "$work/pulse.log"; echo "FAIL: the sound server did not start"; exit 1; }

dbus-monitor "interface='org.freedesktop.ScreenSaver'" >"$work/bus" 2>&1 &
monitor_pid=$!
for _ in $(seq 50); do [[ -s "$work/bus" ]] && break; sleep 0.1; done

# The names the app sets itself: none from the caller's environment.
env -u PULSE_PROP -u PULSE_PROP_application.icon_name -u PULSE_PROP_media.role -u SDL_APP_NAME \
    SDL_AUDIODRIVER=pulseaudio "$app" --package "$package" --windowed 540x960 --stats --data-dir "$work/data" \
    >"$work/out" 2>&1 &
app_pid=$!
for _ in $(seq 100); do pactl list sink-inputs | grep -q 'application.name' && break; sleep 0.1; done
pactl list sink-inputs >"$work/inputs"
fail() { cat "$work/inputs"; grep -v '^lullora: \(control\|effect\)' "$work/out" | tail; echo "FAIL: $*"; exit 1; }
prop() { sed -nE "s/^\s*$1 = \"(.*)\"$/\1/p" "$work/inputs" | head -1; }
# The stream's properties, as mixers read them.
while read -r key want; do
    [[ "$(prop "$key")" == "$want" ]] || fail "$key is \"$(prop "$key")\", not \"$want\""
    echo "$key = $want"
done <<'TABLE'
application.name Lullora
media.name Lullora
media.role music
application.icon_name lullora
TABLE
grep -q 'Corked: no' "$work/inputs" || fail "the stream is not playing"

# The inhibit SDL asks for while the window shows: the app's name and why.
for _ in $(seq 50); do grep -q 'member=Inhibit' "$work/bus" && break; sleep 0.1; done
grep -A3 'member=Inhibit' "$work/bus" >"$work/inhibit" || { cat "$work/bus"; fail "no screen-saver inhibit was asked for"; }
grep -q 'string "Lullora"' "$work/inhibit" && grep -q 'string "Playing lullabies"' "$work/inhibit" ||
    { cat "$work/inhibit"; fail "the inhibit does not carry the app's name and reason"; }
echo "screen-saver inhibit: Lullora, \"Playing lullabies\""
echo ok
