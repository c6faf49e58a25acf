#!/usr/bin/env bash
# What the printer-job tests need beyond the build: Node (installed only
# where it is missing: the NodeSource build some machines carry conflicts
# with Debian's npm) and the pinned ZPL renderer in tests/print, installed
# from its lock file. Runs before the builds, which look for the renderer
# when they are configured.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

command -v npm >/dev/null || $SUDO apt-get install -y -q --no-install-recommends nodejs npm

(cd tests/print && npm ci --no-audit --no-fund --prefer-offline)
