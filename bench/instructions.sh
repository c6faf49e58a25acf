#!/usr/bin/env bash
# Instructions per call for the library, zint and the EAN-13 floor (and
# Bcd_CheckData on the same texts), counted by callgrind: this machine has no
# hardware counters, and instruction counts repeat exactly where wall times
# move from run to run.
#
#   bench/instructions.sh [build-dir] [calls]
#
# build-dir holds a build made with -DKIVBCD_BUILD_BENCH=ON (default
# build/release); calls is the batch size (default 1000). Each work runs in a
# batch of `calls` and one of 2 * `calls` calls; the difference of the two,
# divided by `calls`, is the count per call, free of set-up costs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/release}"
calls="${2:-1000}"
binary="$build/bench/kivbcd_bench"
[ -x "$binary" ] || { echo "no $binary: configure with -DKIVBCD_BUILD_BENCH=ON and build" >&2; exit 1; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --combine-dumps=yes \
    --callgrind-out-file="$out/callgrind.out" "$binary" --instructions "$calls" 2>"$out/log" ||
    { cat "$out/log" >&2; exit 1; }

# Every dump is one part: its trigger names "<work>|<case>|<calls>" and its
# totals line the instructions collected.
awk -v calls="$calls" '
    /^desc: Trigger: Client Request: / {
        sub(/^desc: Trigger: Client Request: /, ""); label = $0; next
    }
    /^totals: / && label != "" {
        split(label, f, "|"); key = f[2] SUBSEP f[1]
        if (!(f[2] in seen)) { seen[f[2]] = 1; order[++n] = f[2] }
        if (f[3] == calls) one[key] = $2; else two[key] = $2
        label = ""
    }
    function per(c, w,   k) {
        k = c SUBSEP w
        if (!(k in one) || !(k in two)) return "-"
        return sprintf("%.0f", (two[k] - one[k]) / calls)
    }
    END {
        printf "%-16s %12s %12s %12s %12s %10s\n", "protocol", "library", "zint", "zint/lib", "floor", "CheckData"
        for (i = 1; i <= n; ++i) {
            c = order[i]; lib = per(c, "Render"); z = per(c, "Zint")
            ratio = (lib != "-" && z != "-") ? sprintf("%.1f", z / lib) : "-"
            printf "%-16s %12s %12s %12s %12s %10s\n", c, lib, z, ratio, per(c, "Floor"), per(c, "CheckText")
        }
        print "(instructions per call)"
    }' "$out/callgrind.out"
