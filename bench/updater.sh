#!/usr/bin/env bash
# Figures of the updater, each beside its anchor:
#  - unpacking a 50 MB package of mixed files, against Info-ZIP "unzip -o"
#    of the same package into an empty folder (goal: at most 1.2x);
#  - downloading it from a loopback server, against "curl -o" from the same
#    server (goal: at most 1.1x);
#  - peak RSS of a whole update run with a 10 MB and a 200 MB package (goal:
#    the same within a few MB).
# Needs a built tree (default build/, or KV_BUILD) with "cmake --install" done.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KV_BUILD:-$root/build}
tool=$build/tests/updater/updater_bench_tool
dist=$build/dist
runs=${KV_BENCH_RUNS:-10}

work=$(mktemp -d /tmp/kv-bench-updater.XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/serve"
python3 "$root/bench/make_package.py" mixed "$work/serve/mixed.zip"
python3 "$root/bench/make_package.py" random 10 "$work/serve/p10.zip"
python3 "$root/bench/make_package.py" random 200 "$work/serve/p200.zip"

coproc SERVER { exec python3 "$root/bench/updater_server.py" "$work/serve"; }
server_pid=$SERVER_PID
read -r port <&"${SERVER[0]}"
url=http://127.0.0.1:$port

median() {  # hyperfine JSON, command index
  python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['median'])" "$1" "$2"
}
ratio() {  # name, JSON (ours first, anchor second)
  local ours anchor
  ours=$(median "$2" 0)
  anchor=$(median "$2" 1)
  python3 -c "import sys; o,a=map(float,sys.argv[2:]); print('%-10s updater %.3f s   anchor %.3f s   ratio %.2f' % (sys.argv[1], o, a, o/a))" "$1" "$ours" "$anchor"
}

export http_proxy= https_proxy= HTTP_PROXY= HTTPS_PROXY= all_proxy= ALL_PROXY=

echo "== unpacking $(du -m "$work/serve/mixed.zip" | cut -f1) MB of mixed files ($(unzip -l "$work/serve/mixed.zip" | tail -1 | awk '{print $2}') entries)"
hyperfine -N -w 2 -r "$runs" --export-json "$work/extract.json" \
  --prepare "sh -c 'rm -rf $work/x && mkdir $work/x && cp $work/serve/mixed.zip $work/x/update.zip'" \
  -n updater "sh -c 'cd $work/x && exec $tool extract'" \
  -n "unzip -o" "sh -c 'cd $work/x && exec unzip -o -q update.zip'" >/dev/null
ratio extract "$work/extract.json"

echo "== downloading the same package from loopback"
mkdir -p "$work/dl"
hyperfine -N -w 2 -r "$runs" --export-json "$work/download.json" \
  -n updater "$tool download $url/mixed.zip $work/dl/updater.zip" \
  -n "curl -o" "curl -s -o $work/dl/curl.zip $url/mixed.zip" >/dev/null
ratio download "$work/download.json"
cmp "$work/dl/updater.zip" "$work/serve/mixed.zip"

echo "== peak RSS of a whole update run"
if [ -x "$dist/update" ]; then
  runner=("$dist/update")
  what="update (offscreen window)"
else
  runner=("$tool" run)
  what="the update worker without its window (no update program built)"
fi
echo "   measured: $what"
for size in 10 200; do
  install=$work/install$size
  mkdir -p "$install/KVPhone"
  [ -d "$dist/Skins" ] && cp -r "$dist/Skins" "$install/"
  printf 'MessageServer=127.0.0.1:%s\nWebSite=127.0.0.1:1\n' "$port" >"$install/servers.conf"
  printf 'version=1.8' >"$install/KVPhone/config.conf"
  printf '#!/bin/sh\nexit 0\n' >"$install/kelvoxphone"
  chmod +x "$install/kelvoxphone"
  echo "p$size.zip" >"$work/serve/offer"
  rss=$(cd "$install" && QT_QPA_PLATFORM=offscreen /usr/bin/time -f %M "${runner[@]}" 2>&1 >/dev/null | tail -1)
  [ -f "$install/data/block$(printf %04d $((size - 1))).bin" ] || { echo "update of $size MB did not complete"; exit 1; }
  printf '%-10s %4d MB package: peak RSS %d KiB\n' rss "$size" "$rss"
done
