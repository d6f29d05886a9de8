#!/usr/bin/env bash
# What the user hears before the answer, through a virtual speaker: a
# PulseAudio server of the test's own with a null sink, whose monitor is
# recorded while the softphone's engine calls, then measured with sox by band.
# - the ringing number ("…4", 180 without media): the local ringback tone
#   (450 Hz band), nothing of the announcement's band;
# - the announcement number ("…66", 183 with media): the announcement (its
#   tones between 950 and 1800 Hz), and no ringback over it.
#   call_sound_test.sh CALL_SOUND_DEMO
set -euo pipefail
demo=$1
work=$(mktemp -d /tmp/kv-call-sound.XXXXXX)
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work
trap 'pulseaudio --kill 2>/dev/null || true; rm -rf "$work"' EXIT
cat >"$work/default.pa" <<'PA'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=kv_speaker sink_properties=device.description=KvSpeaker
set-default-sink kv_speaker
PA
pulseaudio --daemonize=yes --exit-idle-time=-1 -n -F "$work/default.pa" 2>/dev/null
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

# Calls the number for the seconds given and prints the RMS level (dBFS) the
# speaker played in the ringback's band and in the announcement's band.
heard() {
  parec -d kv_speaker.monitor --file-format=wav --rate=8000 --channels=1 "$work/$1.wav" &
  local recorder=$!
  "$demo" "$1" "$2" - - >/dev/null 2>&1
  kill "$recorder"; wait "$recorder" 2>/dev/null || true
  for band in 400-500 900-1900; do
    sox "$work/$1.wav" -n sinc "$band" stats 2>&1 | awk '/^RMS lev dB/ { printf "%s ", $4 }'
  done
}
loud() { awk -v level="$1" 'BEGIN { exit !(level != "-inf" && level > -30) }'; }

read -r ring announcement <<<"$(heard 02000000004 7)"
echo "ringing number: ringback band $ring dBFS, announcement band $announcement dBFS"
loud "$ring" || { echo "FAIL: no ringback tone while the far end rang"; exit 1; }
! loud "$announcement" || { echo "FAIL: an announcement while the far end only rang"; exit 1; }

read -r ring announcement <<<"$(heard 020000000066 8)"
echo "announcement number: ringback band $ring dBFS, announcement band $announcement dBFS"
loud "$announcement" || { echo "FAIL: the announcement was not heard before the answer"; exit 1; }
! loud "$ring" || { echo "FAIL: the ringback tone played over the early media"; exit 1; }
echo ok
