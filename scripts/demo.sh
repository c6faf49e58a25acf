#!/usr/bin/env bash
# Builds the library and the kivbcd tool and renders a barcode.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends build-essential cmake
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DKIVBCD_BUILD_TESTS=OFF
cmake --build build/demo -j "$(nproc)"
./build/demo/tools/kivbcd code39 "HELLO 39" --check
./build/demo/tools/kivbcd code39 "HELLO 39" --check --width-index 1 -o code39.pbm
echo "wrote code39.pbm"
