#!/usr/bin/env bash
# RSS and CPU of kelvoxphone over 60 s, idle and registered, side by side with
# linphonec registered at the same kamailio over the same 60 s.
#
#   bench/sip_idle.sh [BUILD_DIR] [SECONDS]
#
# The three programs run at the same time, each with its own folder, HOME and
# account; kelvoxphone restores its account from "sipphonerc" as after an
# earlier login. Prints one line per program: RSS at the end, peak RSS and CPU
# as a share of one core over the measured span.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
span=${2:-60}
warmup=5
sip_server=service/sip/sip-server
phone=$PWD/$build/softphone/kelvoxphone
agent=$PWD/$build/tests/sip/sip_test_agent
[ -x "$phone" ] || { echo "build kelvoxphone first ($phone)" >&2; exit 1; }

work=$(mktemp -d /tmp/kv-bench.XXXXXX)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$sip_server" stop --dir "$work/sip"
  rm -rf "$work"
}
trap cleanup EXIT

port=$("$sip_server" start --dir "$work/sip" --port 0)
db=$work/sip/sip.sqlite
"$sip_server" add-user "$db" 13900000001 bench-1
"$sip_server" add-user "$db" 13900000002 bench-2
"$sip_server" add-user "$db" 13900000003 bench-3

# An engine configuration holding a registered account, as the engine itself
# writes it.
account_rc() {  # file number password
  local folder
  folder=$(dirname "$1")
  cat >"$1" <<RC
[storage]
uri=$folder/linphone.db
call_logs_db_uri=$folder/call-history.db
zrtp_secrets_db_uri=$folder/zrtp-secrets.db
[sip]
default_proxy=0
sip_port=-1
sip_tcp_port=0
[rtp]
audio_rtp_port=-1
[sound]
echocancellation=0
[proxy_0]
reg_proxy=sip:$2@127.0.0.1:$port
reg_identity=sip:$2@127.0.0.1:$port
reg_expires=180
reg_sendregister=1
[auth_info_0]
username=$2
passwd=$3
realm=127.0.0.1
RC
}

start_phone() {  # name [number password]
  local folder=$work/$1
  mkdir -p "$folder/home" "$folder/run"
  chmod 700 "$folder/run"
  echo "SipServer=127.0.0.1:$port" >"$folder/servers.conf"
  # Without its skins the softphone has no login window and ends at once.
  ln -s "$PWD/Skins" "$folder/Skins"
  [ $# -eq 3 ] && account_rc "$folder/sipphonerc" "$2" "$3"
  (cd "$folder" && HOME=$folder/home XDG_RUNTIME_DIR=$folder/run USER=kv-bench-$1 \
    QT_QPA_PLATFORM=offscreen exec "$phone") >/dev/null 2>&1 &
  pids+=($!)
}

start_linphonec() {
  local folder=$work/linphonec
  mkdir -p "$folder/home" "$folder/run"
  chmod 700 "$folder/run"
  account_rc "$folder/linphonerc" 13900000003 bench-3
  # linphonec reads commands from its input: keep it open for the whole run.
  mkfifo "$folder/input"
  HOME=$folder/home XDG_RUNTIME_DIR=$folder/run \
    linphonec -c "$folder/linphonerc" -d 0 <"$folder/input" >/dev/null 2>&1 &
  pids+=($!)
  exec 3>"$folder/input"
}

start_phone idle
start_phone registered 13900000001 bench-1
start_linphonec
names=("kelvoxphone idle" "kelvoxphone registered" "linphonec registered")
watched=("${pids[@]}")

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
peak_kib() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }

sleep "$warmup"
declare -a before
for i in 0 1 2; do before[i]=$(cpu_ticks "${watched[i]}"); done
start=$(date +%s.%N)
sleep "$span"
elapsed=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {print b - a}')
ticks_per_second=$(getconf CLK_TCK)

# Both registered programs must really be registered: a call from a far end
# rings there.
registered() {  # number
  local events
  events=$( (echo "call $1"; sleep 2; echo hangup; sleep 0.5; echo quit) |
    "$agent" --user 13900000002 --password bench-2 --server "127.0.0.1:$port" \
      --dir "$(mktemp -d "$work/agent.XXXXXX")" 2>/dev/null)
  grep -q "LinphoneCallOutgoingRinging" <<<"$events" && echo yes || echo NO
}

printf '%-24s %10s %10s %8s %s\n' program "RSS MiB" "peak MiB" "CPU %" "(${span} s)"
for i in 0 1 2; do
  pid=${watched[i]}
  used=$(( $(cpu_ticks "$pid") - before[i] ))
  awk -v name="${names[i]}" -v rss="$(rss_kib "$pid")" -v peak="$(peak_kib "$pid")" \
    -v used="$used" -v hz="$ticks_per_second" -v span="$elapsed" \
    'BEGIN {printf "%-24s %10.1f %10.1f %8.2f\n", name, rss / 1024, peak / 1024, used / hz / span * 100}'
done
echo "registered: kelvoxphone $(registered 13900000001), linphonec $(registered 13900000003)"
