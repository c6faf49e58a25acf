#!/usr/bin/env bash
# The label library's checks beyond its test suites, run by .ci/run after the
# release build:
#   1. it builds without zlib, as for WebAssembly, and writes the same PNG
#      and PDF bytes as the release build;
#   2. the tool loads no cairo, fontconfig or FreeType: the text is drawn from
#      the OCR-B face built into the library;
#   3. a missing OCR-B font stops the configuration with a message that says
#      what to install;
#   4. the label library's tests under ThreadSanitizer: Render and Write are
#      called from many threads at once by the HTTP service and Python.
# Environment: KIVBCD_CHECKS_BUILD (parent of the build directories, default
# build).
set -euo pipefail
cd "$(dirname "$0")/.."
builds=${KIVBCD_CHECKS_BUILD:-build}
jobs=$(nproc)

echo "== label library without zlib: the same PNG and PDF bytes"
nozlib="$builds/label-nozlib"
cmake -S . -B "$nozlib" -DCMAKE_BUILD_TYPE=Release -DKIVBCD_WERROR=ON -DKIVBCD_BUILD_TESTS=OFF \
    -DKIVBCD_BUILD_TOOLS=OFF -DKIVBCD_BUILD_LABEL=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON >/dev/null
cmake --build "$nozlib" -j "$jobs" --target kivbcd_label kivbcd_static
cat >"$nozlib/write.cpp" <<'CPP'
#include <cstdio>
#include "kivbcd/label.h"
using namespace kivbcd::label;
// The PNG and the PDF of one label, one after the other on stdout.
int main() {
    const Result<Label> label = Render("ean13", "400638133393", Options{});
    if (!label || !CanWrite(Format::kPng)) return 1;
    for (const Format format : {Format::kPng, Format::kPdf}) {
        const Result<Bytes> bytes = Write(label.value(), format);
        if (!bytes) return 1;
        std::fwrite(bytes.value().data(), 1, bytes.value().size(), stdout);
    }
    return 0;
}
CPP
for build in "$nozlib" "$builds/release"; do
    core=$(find "$build" -maxdepth 1 -name 'libkivbcd*.a' | head -1)
    c++ -std=c++20 -Ilabel/include -Iinclude "$nozlib/write.cpp" -o "$nozlib/write" \
        "$build/label/libkivbcd_label.a" "$core"
    "$nozlib/write" >"$build/label-bytes" || { echo "$build: no PNG or PDF" >&2; exit 1; }
done
cmp "$nozlib/label-bytes" "$builds/release/label-bytes" ||
    { echo "the build without zlib writes other PNG or PDF bytes" >&2; exit 1; }

echo "== the tool loads no cairo, fontconfig or FreeType"
tool="$builds/release/tools/kivbcd"
[ -x "$tool" ] || { echo "no $tool: run after the release build" >&2; exit 1; }
if ldd "$tool" 2>/dev/null | grep -E 'cairo|fontconfig|freetype'; then
    echo "the tool loads a font or drawing library" >&2
    exit 1
fi

echo "== a missing OCR-B font is a clear configuration error"
if cmake -S . -B "$builds/label-nofont" -DKIVBCD_BUILD_TESTS=OFF \
    -DKIVBCD_OCRB_FONT=/nonexistent/OCRB.otf >/dev/null 2>"$builds/label-nofont.err"; then
    echo "configured without the font" >&2
    exit 1
fi
tr -s " \n" "  " <"$builds/label-nofont.err" | grep -q "install fonts-ocr-b" ||
    { cat "$builds/label-nofont.err" >&2; exit 1; }
rm -rf "$builds/label-nofont" "$builds/label-nofont.err"

echo "== label library tests under ThreadSanitizer"
tsan="$builds/label-tsan"
cmake -S . -B "$tsan" -DCMAKE_BUILD_TYPE=Debug -DKIVBCD_DECODE_TESTS=OFF -DKIVBCD_BUILD_TOOLS=OFF \
    -DKIVBCD_BUILD_LABEL=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$tsan" -j "$jobs" --target kivbcd_label_tests
TSAN_OPTIONS="halt_on_error=1" "$tsan/label/tests/kivbcd_label_tests" --gtest_brief=1

echo "== label checks passed"
