#!/usr/bin/env bash
# The softphone as a screen reader drives it: on an X display and a session
# bus of the test's own, with the accessibility bus running, the driver logs
# a demo subscriber in and activates the tab "通讯录" (screen_reader_drive.py).
#   screen_reader_test.sh KELVOXPHONE SOURCE_DIR
# KV_WINDOW_SERVICE names the folder of the running local service.
set -euo pipefail
program=$1 source=$2

work=$(mktemp -d /tmp/kv-screen-reader.XXXXXX)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ln -s "$source/Skins" "$work/Skins"
ln -s "$source/sound" "$work/sound"
cp "$KV_WINDOW_SERVICE/servers.conf" "$work/"
mkdir -m 700 "$work/runtime"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }

HOME=$work APPDATA=$work USER=kvscreenreader-$$ XDG_RUNTIME_DIR=$work/runtime \
  DISPLAY=:$(cat "$work/display") \
  dbus-run-session -- /usr/bin/python3 "$source/tests/mainwindow/screen_reader_drive.py" \
  "$program" "$work" 13800000001 123456
