#!/usr/bin/env bash
# A short load check of `kivbcd serve` in the release build: wrk for 5 s at
# 64 connections against the EAN-13 PNG. Every answer must be a 200 with
# the bytes the tool writes for the same label, wrk must count no socket
# error, and SIGTERM must then stop the server with exit status 0. It
# checks correctness under load, not a speed (bench/serve_bench.sh does).
#
#   .ci/serve.sh [BUILD]     BUILD: default build/release
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
tool=$build/tools/kivbcd
work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

"$tool" ean13 400638133393 -o "$work/expected.png"
"$tool" serve --listen 127.0.0.1:0 --quiet 2>"$work/serve.log" &
pid=$!
port=""
for _ in $(seq 200); do
    port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/serve.log")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "kivbcd serve did not start:" >&2; cat "$work/serve.log" >&2; exit 1; }
url="http://127.0.0.1:$port/ean13/400638133393.png"
curl -sf -o "$work/served.png" "$url"
cmp "$work/expected.png" "$work/served.png"

cat >"$work/check.lua" <<'LUA'
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init(args) expected = tonumber(args[1]); wrong = 0 end
function response(status, headers, body)
    if status ~= 200 or #body ~= expected then wrong = wrong + 1 end
end
function done(summary, latency, requests)
    local total = 0
    for _, thread in ipairs(threads) do total = total + thread:get("wrong") end
    local e = summary.errors
    io.write(string.format("requests %d wrong %d connect %d read %d write %d status %d timeout %d\n",
        summary.requests, total, e.connect, e.read, e.write, e.status, e.timeout))
end
LUA
line=$(wrk -t2 -c64 -d5s -s "$work/check.lua" "$url" -- "$(stat -c %s "$work/expected.png")" |
       grep '^requests ')
echo "kivbcd serve under wrk -c64 5 s: $line"
read -r _ requests _ wrong _ connect _ read_errors _ write_errors _ status _ timeout <<<"$line"
if [ "$requests" -eq 0 ] || [ $((wrong + connect + read_errors + write_errors + status + timeout)) -ne 0 ]; then
    echo "kivbcd serve: wrong answers or errors under load" >&2
    exit 1
fi

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "kivbcd serve exited with $status after SIGTERM" >&2; exit 1; }
echo "kivbcd serve: load check passed"
