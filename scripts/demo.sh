#!/usr/bin/env bash
# Builds the library and the kivbcd tool on a fresh Debian 12 machine and
# renders an EAN-13 to ean13.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
ci_install \
    build-essential cmake pkg-config zlib1g-dev fonts-ocr-b fonts-dejavu-core fonttools libstb-dev \
    libboost-dev
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DKIVBCD_BUILD_TESTS=OFF
cmake --build build/demo -j "$(nproc)"
./build/demo/tools/kivbcd ean13 400638133393
./build/demo/tools/kivbcd ean13 400638133393 --width-index 1 -o ean13.png
echo "wrote $(pwd)/ean13.png"
