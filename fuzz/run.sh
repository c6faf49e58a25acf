#!/usr/bin/env bash
# Builds the fuzz targets and runs them side by side for a given time.
#
#   fuzz/run.sh TARGET... SECONDS
#
# TARGET is get_barcode, check_data, other_exports, core_encode, label_input,
# serve_target or all. Each target runs SECONDS seconds, as many at once as there are
# cores (KIVBCD_FUZZ_JOBS to change that). Every target starts from its
# committed seeds (fuzz/corpus/) and from what earlier runs found
# (BUILD/corpus/, never committed). A finding is kept under BUILD/artifacts/TARGET/ and makes the script exit with 1;
# replay it with BUILD/fuzz/fuzz_TARGET FILE. At the end a table gives the
# executions of every target.
#
# Environment: KIVBCD_FUZZ_BUILD (build directory, default build/fuzz),
# KIVBCD_FUZZ_JOBS (targets at once), KIVBCD_FUZZ_FORK (libFuzzer worker
# processes per target, default 1).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
all_targets=(get_barcode check_data other_exports core_encode label_input serve_target)

usage() {
    echo "usage: $0 TARGET... SECONDS   (TARGET: ${all_targets[*]} or all)" >&2
    exit 2
}
[ $# -ge 2 ] || usage
seconds=${!#}
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
targets=()
for arg in "${@:1:$#-1}"; do
    case $arg in
        all) targets+=("${all_targets[@]}") ;;
        get_barcode | check_data | other_exports | core_encode | label_input | serve_target)
            targets+=("$arg") ;;
        *) usage ;;
    esac
done

build=${KIVBCD_FUZZ_BUILD:-$root/build/fuzz}
jobs=${KIVBCD_FUZZ_JOBS:-$(nproc)}
fork=${KIVBCD_FUZZ_FORK:-1}

# serve_target needs the label library; a build folder from before it is
# configured again.
if ! grep -qs '^KIVBCD_BUILD_LABEL:BOOL=ON' "$build/CMakeCache.txt"; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DKIVBCD_BUILD_FUZZ=ON -DKIVBCD_BUILD_TESTS=OFF -DKIVBCD_BUILD_TOOLS=OFF \
        -DKIVBCD_BUILD_LABEL=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

# Longest input worth trying: the whole record for get_barcode, a text well
# beyond every length limit for check_data, the 56 bytes that other_exports
# reads, a line of data well beyond the longest GS1 message for label_input,
# and a request line at the server's limit for serve_target.
max_len() {
    case $1 in
        get_barcode) echo 666 ;;
        core_encode) echo 4200 ;;
        label_input) echo 256 ;;
        check_data) echo 512 ;;
        other_exports) echo 56 ;;
        serve_target) echo 4096 ;;
    esac
}

run_one() {
    local target=$1
    local corpus=$build/corpus/$target artifacts=$build/artifacts/$target/
    mkdir -p "$corpus" "$artifacts" "$build/logs"
    local options=(-max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=10
                   -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts")
    [ "$fork" -gt 1 ] && options+=(-fork="$fork")
    "$build/fuzz/fuzz_$target" "${options[@]}" "$corpus" "$root/fuzz/corpus/$target" \
        >"$build/logs/$target.log" 2>&1
}

echo "fuzzing ${targets[*]} for $seconds s each, $jobs at once (logs in $build/logs)"
declare -A status
running=0
pids=()
names=()
for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_one "$target" &
    pids+=($!)
    names+=("$target")
    running=$((running + 1))
done
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then status[${names[$i]}]=clean; else status[${names[$i]}]=FINDING; fi
done

# Executions: the final statistics of a single process, else the last
# status line of the fork mode.
executions() {
    local log=$build/logs/$1.log n
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [ -n "$n" ] || n=$(grep -o '^#[0-9]\+' "$log" | tail -n 1 | tr -d '#')
    echo "${n:-?}"
}

failed=0
printf '%-15s %8s %14s  %s\n' target seconds executions result
for target in "${targets[@]}"; do
    printf '%-15s %8s %14s  %s\n' "$target" "$seconds" "$(executions "$target")" \
        "${status[$target]}"
    if [ "${status[$target]}" != clean ]; then
        failed=1
        grep -m 5 -E 'ERROR|property failed|runtime error|Test unit written' \
            "$build/logs/$target.log" | sed 's/^/    /' || true
    fi
done
exit $failed
