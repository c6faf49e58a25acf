#!/usr/bin/env bash
# The Python package: its wheel built offline by Debian's own python3 (not a
# pyenv one that may come first on the PATH), installed in a fresh virtual
# environment that sees Debian's numpy, Pillow, pyzbar, zxing-cpp and pytest,
# and its tests run there against the installed copy. A run that collects no
# test (pytest's status 5) fails like any other.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
echo "== Python package: the wheel built offline, installed in a fresh virtual environment, tested"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
packages=(python3 python3-dev python3-venv python3-pip python3-setuptools python3-wheel
          python3-pybind11 pybind11-dev python3-pytest python3-numpy python3-pil
          python3-pyzbar python3-zxing-cpp python3-reportlab python3-renderpm)
# Another apt-get may hold the lock for a while (on a shared machine); run
# alone, the package lists may want an update first.
apt_install=($SUDO apt-get install -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)
if ! "${apt_install[@]}" "${packages[@]}"; then
    $SUDO apt-get update -q -o DPkg::Lock::Timeout=600
    "${apt_install[@]}" "${packages[@]}"
fi

python=$(PATH=$(getconf PATH) command -v python3)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

KIVBCD_CMAKE_ARGS="-DKIVBCD_WERROR=ON" \
    "$python" -m pip wheel --no-index --no-build-isolation --no-deps ./python -w "$work/dist"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --no-index --no-deps "$work"/dist/kivbcd-*.whl

cd "$work"
"$work/venv/bin/python" - <<'PY'
import sys, kivbcd
assert kivbcd.__file__.startswith(sys.prefix), f"kivbcd imported from {kivbcd.__file__}"
PY
"$work/venv/bin/python" -m pytest -p no:cacheprovider -q "$root/python/tests"
# The benchmark script still runs (a few rounds; its figures mean nothing here).
"$work/venv/bin/python" "$root/bench/python_bench.py" --rounds 3
