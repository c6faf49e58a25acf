#!/usr/bin/env bash
# Instructions per call for the library and zint at widthIndex 1, 4 and 8,
# the EAN-13 floor and Bcd_CheckData on the same texts, counted by callgrind: this machine has no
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

# Every dump is one part: its trigger names "<work>|<case>|<widthIndex>|<calls>"
# and its totals line the instructions collected.
awk -v calls="$calls" '
    /^desc: Trigger: Client Request: / {
        sub(/^desc: Trigger: Client Request: /, ""); label = $0; next
    }
    /^totals: / && label != "" {
        split(label, f, "|"); key = f[2] SUBSEP f[1] SUBSEP f[3]
        if (!(f[2] in seen)) { seen[f[2]] = 1; order[++n] = f[2] }
        if (!(f[3] in seenWidth)) { seenWidth[f[3]] = 1; widths[++nw] = f[3] }
        if (f[4] == calls) one[key] = $2; else two[key] = $2
        label = ""
    }
    function per(c, w, width,   k) {
        k = c SUBSEP w SUBSEP width
        if (!(k in one) || !(k in two)) return "-"
        return sprintf("%.0f", (two[k] - one[k]) / calls)
    }
    END {
        printf "%-16s", "protocol"
        for (j = 1; j <= nw; ++j)
            printf " %9s %9s %8s", "lib@" widths[j], "zint@" widths[j], "ratio@" widths[j]
        printf " %8s %10s\n", "floor@1", "CheckData"
        for (i = 1; i <= n; ++i) {
            c = order[i]
            printf "%-16s", c
            for (j = 1; j <= nw; ++j) {
                lib = per(c, "Render", widths[j]); z = per(c, "Zint", widths[j])
                ratio = (lib != "-" && z != "-") ? sprintf("%.1f", z / lib) : "-"
                printf " %9s %9s %8s", lib, z, ratio
            }
            printf " %8s %10s\n", per(c, "Floor", 1), per(c, "CheckText", 1)
        }
        print "(instructions per call; @ the widthIndex)"
    }' "$out/callgrind.out"
