#!/usr/bin/env bash
# The WebAssembly build, the npm package and the web page: emscripten,
# Chromium and Node installed where they are missing (.ci/lib.sh), the
# decoders the tests read back with, the pinned npm packages from the lock
# file, then `npm run build` and `npm test` in js/, and the JavaScript
# examples of the docs. Runs after the release build: the tests compare the
# package with the native kivbcd tool of build/release.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/lib.sh

missing=()
ci_missing em++ emscripten
ci_missing chromium chromium
ci_missing zbarimg zbar-tools
# pyftsubset: the module carries the Latin-1 glyphs of DejaVu Sans Mono, not the whole face.
ci_missing pyftsubset fonttools
PATH=$(getconf PATH) python3 -c 'import zxingcpp, PIL' 2>/dev/null || missing+=(python3-zxing-cpp python3-pil)
ci_install "${missing[@]}"
ci_install_node
echo "node $(node --version), npm $(npm --version)"

(cd js && npm ci --no-audit --no-fund --prefer-offline)
npm --prefix js run build
npm --prefix js test
# The JavaScript examples of the README and docs/, against the package just built.
KIVBCD_JS_PACKAGE=js bash tests/docs/run_examples.sh js README.md docs/*.md
