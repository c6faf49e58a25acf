#!/usr/bin/env bash
# The Python package: its sdist made, its wheel built offline from that sdist
# alone by Debian's own python3 (not a pyenv one that may come first on the
# PATH), installed in a fresh virtual environment that sees Debian's numpy,
# Pillow, pyzbar, zxing-cpp and pytest, and its tests and the docs' Python
# examples run there against the installed copy. Its stubs are checked by
# Debian's mypy (without Pillow or numpy in sight) and by stubtest against
# the installed module. A run that collects no test (pytest's status 5)
# fails like any other.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
echo "== Python package: the sdist, a wheel built offline from it, installed in a fresh virtual environment, tested; its stubs checked"

source .ci/lib.sh
ci_install python3 python3-dev python3-venv python3-pip python3-setuptools python3-wheel \
    python3-pybind11 pybind11-dev python3-pytest python3-numpy python3-pil \
    python3-pyzbar python3-zxing-cpp python3-reportlab python3-renderpm \
    python3-build mypy fonttools

python=$(PATH=$(getconf PATH) command -v python3)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sdist carries the C++ tree it needs (setup.py puts it in cpp/): the
# wheel is built from the unpacked sdist, away from the repository.
(cd python && "$python" -m build --no-isolation --sdist --outdir "$work/sdist")
tar -xzf "$work"/sdist/kivbcd-*.tar.gz -C "$work/sdist"
sdist_dir=$(echo "$work"/sdist/kivbcd-*/)
KIVBCD_CMAKE_ARGS="-DKIVBCD_WERROR=ON" \
    "$python" -m pip wheel --no-index --no-build-isolation --no-deps "$sdist_dir" -w "$work/dist"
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

# The stubs: mypy in the source folder, where it finds kivbcd's own stubs and,
# with --no-site-packages, neither Pillow nor numpy; then a use of the API
# typed against them; then stubtest, the stubs against the installed module.
(cd "$root/python"
 "$python" -m mypy --strict --no-site-packages --cache-dir "$work/mypy" \
     -m kivbcd -m kivbcd._kivbcd -m kivbcd._types
 "$python" -m mypy --strict --no-site-packages --cache-dir "$work/mypy" tests/typed_use.py)
"$work/venv/bin/python" -m mypy.stubtest kivbcd \
    --allowlist "$root/python/tests/stubtest-allowlist.txt"
# The benchmark script still runs (a few rounds; its figures mean nothing here).
"$work/venv/bin/python" "$root/bench/python_bench.py" --rounds 3
