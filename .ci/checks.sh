#!/usr/bin/env bash
# The checks beyond the test suites, run by .ci/run once the packages are
# installed (clang, libclang-rt-14-dev, valgrind):
#   1. every fuzz target for a short fixed time (fuzz/run.sh), side by side;
#   2. the unit tests, the threaded test among them, built with
#      ThreadSanitizer;
#   3. the unit tests of a plain Debug build under valgrind memcheck.
# Any finding makes the script exit non-zero.
#
# Environment: KIVBCD_CHECKS_BUILD (parent of the build directories, default
# build), KIVBCD_FUZZ_SECONDS (per target, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

builds=${KIVBCD_CHECKS_BUILD:-build}
seconds=${KIVBCD_FUZZ_SECONDS:-60}
jobs=$(nproc)
# No outside decoders and no tool: only the library and its unit tests.
common=(-DKIVBCD_DECODE_TESTS=OFF -DKIVBCD_BUILD_TOOLS=OFF)

echo "== fuzz targets, $seconds s each"
KIVBCD_FUZZ_BUILD=$builds/fuzz fuzz/run.sh all "$seconds"

echo "== unit tests under ThreadSanitizer"
cmake -S . -B "$builds/tsan" -DCMAKE_BUILD_TYPE=Debug "${common[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
    -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$builds/tsan" -j "$jobs" --target kivbcd_unit_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "$builds/tsan/tests/kivbcd_unit_tests" --gtest_brief=1

echo "== unit tests under valgrind memcheck"
cmake -S . -B "$builds/memcheck" -DCMAKE_BUILD_TYPE=Debug "${common[@]}" >/dev/null
cmake --build "$builds/memcheck" -j "$jobs" --target kivbcd_unit_tests
valgrind --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect --quiet \
    "$builds/memcheck/tests/kivbcd_unit_tests" --gtest_brief=1

echo "== checks passed"
