#!/usr/bin/env bash
# The Python package: its wheel built offline by Debian's own python3 (not a
# pyenv one that may come first on the PATH), installed in a fresh virtual
# environment that sees Debian's numpy, Pillow, pyzbar, zxing-cpp and pytest,
# and its tests and the docs' Python examples run there against the installed copy. A run that collects no
# test (pytest's status 5) fails like any other.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
echo "== Python package: the wheel built offline, installed in a fresh virtual environment, tested"

source .ci/lib.sh
ci_install python3 python3-dev python3-venv python3-pip python3-setuptools python3-wheel \
    python3-pybind11 pybind11-dev python3-pytest python3-numpy python3-pil \
    python3-pyzbar python3-zxing-cpp python3-reportlab python3-renderpm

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
# The Python examples of the README and docs/, with the installed wheel.
PYTHON=$work/venv/bin/python bash "$root/tests/docs/run_examples.sh" python "$root"/README.md "$root"/docs/*.md
# The benchmark script still runs (a few rounds; its figures mean nothing here).
"$work/venv/bin/python" "$root/bench/python_bench.py" --rounds 3
