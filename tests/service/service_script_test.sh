#!/usr/bin/env bash
# scripts/service on free ports: start brings all three parts up and a demo
# login answers, a second start changes nothing, stop leaves nothing running.
#   service_script_test.sh SOURCE_DIR SERVICE_PROGRAM NETSIM_PROGRAM
set -euo pipefail
source_dir=$1
work=$(mktemp -d /tmp/kv-service-script.XXXXXX)
export KV_SERVICE_DATA=$work/data KV_SERVICE_BIN=$work/bin
cleanup() { "$source_dir/scripts/service" stop >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

# The layout of the installation folder, made of the build's programs.
mkdir -p "$KV_SERVICE_BIN"
ln -s "$2" "$KV_SERVICE_BIN/kelvox-service"
ln -s "$3" "$KV_SERVICE_BIN/kelvox-netsim"
ln -s "$source_dir/service/sip" "$KV_SERVICE_BIN/sip"

in_use() { ss -Hltun | awk '{print $5}' | grep -q ":$1\$"; }
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 30000))
    in_use "$port" || { echo "$port"; return; }
  done
  exit 1
}
export KV_API_PORT=$(free_port) KV_WEB_PORT=$(free_port) KV_SIP_PORT=$(free_port)

fail() { echo "FAILED: $*"; exit 1; }
"$source_dir/scripts/service" start || fail "start"
"$source_dir/scripts/service" status >/dev/null || fail "status after start"

sign=$(printf '%s' '13800000001!*~pelgrum^@' | md5sum | cut -c1-32)
answer=$(curl -s --noproxy '*' \
  "http://127.0.0.1:$KV_API_PORT/reg?phone=13800000001&pwd=678901&agent_id=-1&sign=$sign&pv=pc&v=1.8")
[ "$answer" = '{"result":"0","uid":"100001"}' ] || fail "login answered $answer"

pids=$(cat "$KV_SERVICE_DATA"/*.pid "$KV_SERVICE_DATA/sip/server.pid" | sort)
"$source_dir/scripts/service" start >/dev/null || fail "second start"
[ "$(cat "$KV_SERVICE_DATA"/*.pid "$KV_SERVICE_DATA/sip/server.pid" | sort)" = "$pids" ] \
  || fail "a second start replaced running parts"

"$source_dir/scripts/service" stop >/dev/null
if "$source_dir/scripts/service" status >/dev/null; then fail "status after stop"; fi
for pid in $pids; do
  kill -0 "$pid" 2>/dev/null && fail "process $pid still runs after stop"
done
echo "passed"
