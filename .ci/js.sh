#!/usr/bin/env bash
# The WebAssembly build, the npm package and the web page: emscripten,
# Chromium and Node installed where they are missing (a NodeSource Node
# conflicts with Debian's npm), the decoders the tests read back with, the
# pinned npm packages from the lock file, then `npm run build` and
# `npm test` in js/. Runs after the release build: the tests compare the
# package with the native kivbcd tool of build/release.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

missing=()
command -v em++ >/dev/null || missing+=(emscripten)
command -v chromium >/dev/null || missing+=(chromium)
command -v npm >/dev/null || missing+=(nodejs npm)
command -v zbarimg >/dev/null || missing+=(zbar-tools)
PATH=$(getconf PATH) python3 -c 'import zxingcpp, PIL' 2>/dev/null || missing+=(python3-zxing-cpp python3-pil)
if [ ${#missing[@]} -gt 0 ]; then
    # Another apt-get may hold the lock for a while; stale package lists are
    # refreshed and the install tried again.
    apt_install=($SUDO apt-get install -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)
    if ! "${apt_install[@]}" "${missing[@]}"; then
        $SUDO apt-get update -q -o DPkg::Lock::Timeout=600
        "${apt_install[@]}" "${missing[@]}"
    fi
fi

(cd js && npm ci --no-audit --no-fund --prefer-offline)
npm --prefix js run build
npm --prefix js test
