#!/usr/bin/env bash
# What the printer-job tests need beyond the build: Node (installed only
# where it is missing, .ci/lib.sh) and the pinned ZPL renderer in tests/print, installed
# from its lock file. Runs before the builds, which look for the renderer
# when they are configured.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/lib.sh

ci_install_node

(cd tests/print && npm ci --no-audit --no-fund --prefer-offline)
