#!/usr/bin/env bash
# The kivbcd tool against the zint command-line tool on the same jobs, side
# by side in one run of hyperfine: one EAN-13 and one Code 128 to PNG and to
# SVG, and 1 000 and 10 000 EAN-13s in batch to PNG. Prints a Markdown
# table of the median times and the ratio zint / kivbcd (above 1: kivbcd is
# faster).
#
#   bench/tool_bench.sh [kivbcd-binary]
#
# Both draw a module of 2 pixels (zint's default; kivbcd --narrow 2), with
# the human-readable text. The batches write into a fresh folder every run,
# as a first run would.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
kivbcd="$(realpath "${1:-$here/../build/release/tools/kivbcd}")"
[ -x "$kivbcd" ] || { echo "no $kivbcd: build the release preset first" >&2; exit 1; }
for tool in zint hyperfine; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (Debian: apt-get install $tool)" >&2; exit 1; }
done
python=$(PATH=$(getconf PATH) command -v python3)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# EAN-13 data: twelve digits a line, the same lines for both tools.
"$python" -c '
import random
random.seed(13)
for n in (1000, 10000):
    with open("ean13-%d.txt" % n, "w") as f:
        f.write("".join("%012d\n" % random.randrange(10**12) for _ in range(n)))
'

runs=(--warmup 5 --min-runs 60)
single() {  # name, kivbcd arguments, zint arguments
    hyperfine -N "${runs[@]}" --export-json "$1.json" \
        -n kivbcd "$kivbcd $2" -n zint "zint $3" >/dev/null 2>&1
}
batch() {  # name, lines
    hyperfine --warmup 1 --runs 10 --export-json "$1.json" \
        --prepare "rm -rf out && mkdir out" \
        -n kivbcd "$kivbcd ean13 --narrow 2 --batch ean13-$2.txt -o 'out/{n}.png'" \
        -n zint "zint -b 13 --batch -i ean13-$2.txt -o 'out/~~~~~.png' >/dev/null" >/dev/null  2>&1
}

single ean13-png "ean13 400638133393 --narrow 2 -o k.png" "-b 13 -d 400638133393 -o z.png"
single ean13-svg "ean13 400638133393 --narrow 2 -o k.svg" "-b 13 -d 400638133393 -o z.svg"
single code128-png "code128 Kivbcd-128 --narrow 2 -o k.png" "-b 20 -d Kivbcd-128 -o z.png"
single code128-svg "code128 Kivbcd-128 --narrow 2 -o k.svg" "-b 20 -d Kivbcd-128 -o z.svg"
batch batch-1000 1000
batch batch-10000 10000

"$python" - <<'PY'
import json
cases = [
    ("ean13-png", "EAN-13 to PNG, one process"),
    ("ean13-svg", "EAN-13 to SVG, one process"),
    ("code128-png", "Code 128 to PNG, one process"),
    ("code128-svg", "Code 128 to SVG, one process"),
    ("batch-1000", "1 000 EAN-13 PNGs, batch"),
    ("batch-10000", "10 000 EAN-13 PNGs, batch"),
]
def ms(seconds):
    return "%.2f ms" % (seconds * 1000) if seconds < 1 else "%.3f s" % seconds
print("| the same job | kivbcd | zint 2.11 CLI | zint / kivbcd |")
print("|---|---|---|---|")
for name, title in cases:
    results = {r["command"]: r for r in json.load(open(name + ".json"))["results"]}
    k, z = results["kivbcd"]["median"], results["zint"]["median"]
    print("| %s | %s | %s | %.1f |" % (title, ms(k), ms(z), z / k))
PY
