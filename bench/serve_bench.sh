#!/usr/bin/env bash
# `kivbcd serve` against bwip-js's request handler in a Node 20 server, side
# by side in one run: wrk on loopback fetches the same EAN-13 PNG from each,
# at 32 and at 256 connections, one server after the other for each count,
# and a Markdown table gives requests/s and the 50th and 99th percentile
# latency, with the ratio of requests/s and the targets.
#
#   bench/serve_bench.sh [BUILD]     BUILD: the release build (default build/release)
#
# bwip-js (pinned in bench/serve/package-lock.json) is installed with npm ci
# into BUILD/serve-bench for the benchmark alone. kivbcd serve runs with all
# cores but those of wrk's threads, bwip-js in one Node process as its
# handler is written to run.
#
# Then kivbcd serve alone, with its default settings, against clients that
# would take it from others (bench/serve/clients.py for those wrk cannot
# play): a small label's p50 and p99 beside 64 connections looping on the
# heaviest picture the server draws; 200 clients that ask for 7.7 MB
# answers and never read them (peak resident memory); 10 000 idle
# connections from 127.0.0.1 while 127.0.0.2 asks for a label.
#
# Environment: KIVBCD_SERVE_BENCH_SECONDS (each wrk run, default 10),
# KIVBCD_SERVE_BENCH_WRK_THREADS (default 4).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
tool=$build/tools/kivbcd
seconds=${KIVBCD_SERVE_BENCH_SECONDS:-10}
wrk_threads=${KIVBCD_SERVE_BENCH_WRK_THREADS:-4}
[ -x "$tool" ] || { echo "no $tool: build the release preset first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is needed (apt-get install wrk)" >&2; exit 1; }
command -v node >/dev/null || { echo "node is needed" >&2; exit 1; }
python=$(PATH=$(getconf PATH) command -v python3) || { echo "python3 is needed" >&2; exit 1; }

work=$build/serve-bench
mkdir -p "$work"
cp "$root/bench/serve/package.json" "$root/bench/serve/package-lock.json" \
   "$root/bench/serve/bwip_server.js" "$work/"
(cd "$work" && npm ci --no-audit --no-fund --silent >/dev/null)

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

cores=$(nproc)
serve_threads=$((cores > wrk_threads + 1 ? cores - wrk_threads : 1))
"$tool" serve --listen 127.0.0.1:0 --threads "$serve_threads" --quiet 2>"$work/kivbcd.log" &
pids+=($!)
(cd "$work" && exec node bwip_server.js 0 >"$work/bwip.log" 2>&1) &
pids+=($!)
kivbcd_port="" bwip_port=""
for _ in $(seq 200); do
    kivbcd_port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/kivbcd.log")
    bwip_port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/bwip.log")
    [ -n "$kivbcd_port" ] && [ -n "$bwip_port" ] && break
    sleep 0.05
done
[ -n "$kivbcd_port" ] && [ -n "$bwip_port" ] || { echo "a server did not start" >&2; exit 1; }

declare -A url=(
    [kivbcd]="http://127.0.0.1:$kivbcd_port/ean13/400638133393.png"
    [bwip-js]="http://127.0.0.1:$bwip_port/?bcid=ean13&text=400638133393&includetext"
)
for name in kivbcd bwip-js; do
    status=$(curl -s -o "$work/$name.png" -w '%{http_code} %{content_type}' "${url[$name]}")
    [ "$status" = "200 image/png" ] || { echo "$name answered $status" >&2; exit 1; }
done

# wrk's latency as milliseconds: "308.00us", "1.20ms", "1.50s".
to_ms() {
    awk -v v="$1" 'BEGIN {
        if (v ~ /us$/) printf "%.2f", v / 1000; else if (v ~ /ms$/) printf "%.2f", v + 0;
        else if (v ~ /m$/) printf "%.0f", v * 60000; else printf "%.0f", v * 1000 }'
}

declare -A rps p50 p99 errors
run() {  # NAME CONNECTIONS
    local out
    out=$(wrk -t"$wrk_threads" -c"$2" -d"${seconds}s" --timeout 10s --latency "${url[$1]}")
    rps[$1,$2]=$(awk '/^Requests\/sec:/ {printf "%.0f", $2}' <<<"$out")
    p50[$1,$2]=$(to_ms "$(awk '$1 == "50%" {print $2}' <<<"$out")")
    p99[$1,$2]=$(to_ms "$(awk '$1 == "99%" {print $2}' <<<"$out")")
    local failed
    failed=$(awk '/Socket errors:|Non-2xx/ {for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+,?$/) n += $i}
                  END {print n + 0}' <<<"$out")
    errors[$1,$2]=$failed
}

echo "warming up..." >&2
for name in kivbcd bwip-js; do wrk -t2 -c8 -d2s "${url[$name]}" >/dev/null; done
for connections in 32 256; do
    for name in kivbcd bwip-js; do
        echo "wrk -c$connections ${seconds}s: $name" >&2
        run "$name" "$connections"
    done
done

echo "EAN-13 PNG over HTTP on loopback, wrk -t$wrk_threads -d${seconds}s; kivbcd serve with" \
     "$serve_threads threads, bwip-js 4.11.4 in one Node $(node --version) process" \
     "($(nproc) cores, $(date -u +%Y-%m-%d))"
echo
echo "| connections | server | requests/s | p50 (ms) | p99 (ms) | errors |"
echo "|---:|---|---:|---:|---:|---:|"
for connections in 32 256; do
    for name in kivbcd bwip-js; do
        echo "| $connections | $name | ${rps[$name,$connections]} | ${p50[$name,$connections]} |" \
             "${p99[$name,$connections]} | ${errors[$name,$connections]} |"
    done
done
echo
for connections in 32 256; do
    ratio=$(awk -v a="${rps[kivbcd,$connections]}" -v b="${rps[bwip-js,$connections]}" \
                'BEGIN {printf "%.0f", (b > 0 ? a / b : 0)}')
    verdict=$([ "$ratio" -ge 50 ] && echo met || echo MISSED)
    echo "- $connections connections: kivbcd serves ${ratio} times bwip-js's requests/s" \
         "(target at least 50: $verdict)"
done
p99_256=${p99[kivbcd,256]}
verdict=$(awk -v p="$p99_256" 'BEGIN {print (p < 10 ? "met" : "MISSED")}')
echo "- kivbcd's 99th percentile at 256 connections: $p99_256 ms (target under 10 ms: $verdict)"
rps_256=${rps[kivbcd,256]}
verdict=$([ "$rps_256" -ge 150000 ] && echo met || echo MISSED)
echo "- kivbcd's requests/s at 256 connections: $rps_256 (target at least 150 000: $verdict)"

# ---------------------------------------------------------------- clients that take
kill "${pids[0]}" 2>/dev/null || true
"$tool" serve --listen 127.0.0.1:0 --quiet 2>"$work/defaults.log" &
serve_pid=$!
pids+=($serve_pid)
port=""
for _ in $(seq 200); do
    port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/defaults.log")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "kivbcd serve did not start" >&2; exit 1; }
small="http://127.0.0.1:$port/ean13/400638133393.png"
wide=WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
# Near the most dots the server draws (2^26) as PBM, 7.3 MB: the picture
# that takes the longest (PNG deflates it to 38 KB in less time).
heavy="http://127.0.0.1:$port/code128/$wide.pbm?scale=13&height=250"
# 7.7 MB an answer.
big="/code128/$wide.pbm?scale=13&height=263"
for target in "$small" "$heavy" "http://127.0.0.1:$port$big"; do
    status=$(curl -s -o /dev/null -w '%{http_code}' "$target")
    [ "$status" = 200 ] || { echo "$target answered $status" >&2; exit 1; }
done

echo "fair sharing: 64 connections on the heaviest picture..." >&2
wrk -t2 -c64 -d"$((seconds + 4))s" --timeout 30s "$heavy" >"$work/heavy.txt" &
heavy_wrk=$!
sleep 2
fair=$(wrk -t2 -c8 -d"${seconds}s" --timeout 10s --latency "$small")
wait "$heavy_wrk"
fair_p50=$(to_ms "$(awk '$1 == "50%" {print $2}' <<<"$fair")")
fair_p99=$(to_ms "$(awk '$1 == "99%" {print $2}' <<<"$fair")")
fair_rps=$(awk '/^Requests\/sec:/ {printf "%.0f", $2}' <<<"$fair")
# Answers drawn a second, and those refused (503: the one address of wrk's
# connections holds its share of the queue and of the answer budget).
heavy_refused=$(awk '/Non-2xx/ {print $NF}' "$work/heavy.txt")
heavy_rps=$(awk -v refused="${heavy_refused:-0}" -v s="$((seconds + 4))" \
                '/requests in/ {printf "%.0f", ($1 - refused) / s}' "$work/heavy.txt")

echo "never-reading clients..." >&2
never=$("$python" "$root/bench/serve/clients.py" never-read "$port" "$serve_pid" "$big" 200)
sleep 11  # their connections time out
echo "idle connections..." >&2
idle=$("$python" "$root/bench/serve/clients.py" idle "$port" 10000)
field() { sed -n "s/.*\b$2=\([^ ]*\).*/\1/p" <<<"$1"; }

echo
echo "kivbcd serve with its default settings ($(nproc) cores, $(date -u +%Y-%m-%d)):"
echo
echo "| case | figure | target |"
echo "|---|---|---|"
echo "| EAN-13 PNG (wrk -c8) beside 64 connections looping on the heaviest picture" \
     "| p50 $fair_p50 ms, p99 $fair_p99 ms, $fair_rps requests/s; the heavy ones $heavy_rps drawn a second," \
     "${heavy_refused:-0} refused with 503 | p99 under 50 ms: $(awk -v p="$fair_p99" 'BEGIN {print (p < 50 ? "met" : "MISSED")}') |"
rss=$(field "$never" rss_peak_mib)
echo "| 200 clients asking for 7.7 MB and reading nothing | peak resident ${rss} MiB" \
     "(from $(field "$never" rss_before_mib)), $(field "$never" refused_503) got 503;" \
     "another client: $(field "$never" other_status) in $(field "$never" other_ms) ms" \
     "| under 512 MiB: $([ "$rss" -lt 512 ] && echo met || echo MISSED) |"
other=$(field "$idle" other_status)
echo "| 10 000 idle connections from 127.0.0.1 | $(field "$idle" held) held," \
     "$(field "$idle" refused_503) got 503; 127.0.0.2: $other in $(field "$idle" other_ms) ms" \
     "| another address served: $([ "$other" = 200 ] && echo met || echo MISSED) |"
