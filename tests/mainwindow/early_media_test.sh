#!/usr/bin/env bash
# Early media is heard before the answer: for 8 s the softphone's engine
# calls the announcement number ("…66", which never answers) and the ringing
# number ("…4"); what came in is measured with sox. The announcement must be
# there, the ringing number must stay silent (its ringback tone is the
# softphone's own, played to the speaker, not received).
#   early_media_test.sh CALL_SOUND_DEMO
set -euo pipefail
demo=$1
work=$(mktemp -d /tmp/kv-early-media.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work
sox -n -r 8000 -b 16 -c 1 "$work/silence.wav" trim 0 1

# The RMS level of what the call brought in, in dBFS (-inf for silence or
# nothing at all).
received_level() {
  "$demo" "$1" 8 "$work/silence.wav" "$work/in-$1.wav" >/dev/null 2>&1
  [ -s "$work/in-$1.wav" ] || { echo -inf; return; }
  sox "$work/in-$1.wav" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'
}
announcement=$(received_level 020000000066)
ringing=$(received_level 02000000004)
echo "announcement number: $announcement dBFS; ringing number: $ringing dBFS"
awk -v a="$announcement" 'BEGIN { exit !(a != "-inf" && a > -30) }' ||
  { echo "FAIL: the announcement was not heard before the answer"; exit 1; }
awk -v r="$ringing" 'BEGIN { exit !(r == "-inf" || r < -60) }' ||
  { echo "FAIL: sound came in while the far end only rang"; exit 1; }
echo "ok"
