# shellcheck shell=bash
# Sourced by the scripts in .ci/: the one way they install Debian packages.
#
#   ci_install PACKAGE...       installs the packages (none: nothing to do)
#   ci_install_node             Node and npm, from Debian only where node is missing
#   ci_missing COMMAND PACKAGE...   adds the packages to the array `missing`
#                                   when COMMAND is not on the PATH
#
# As root apt-get runs itself, otherwise through sudo. Another apt-get may
# hold the lock for a while (a shared machine): it is waited for. Package
# lists that are stale or missing (a fresh machine, a script run alone) make
# the install fail once; they are then updated and the install tried again.
# CI_APT_LOG names a file for apt-get's output, shown only when the retry
# fails too; without it the output goes to the terminal.

export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -ne 0 ]; then CI_SUDO=(sudo); else CI_SUDO=(); fi

ci_apt() {
    if [ -n "${CI_APT_LOG:-}" ]; then
        "${CI_SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 -q "$@" </dev/null >"$CI_APT_LOG" 2>&1 ||
            { local status=$?; cat "$CI_APT_LOG" >&2; return "$status"; }
    else
        "${CI_SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 -q "$@" </dev/null
    fi
}

ci_install() {
    [ $# -gt 0 ] || return 0
    if ! ci_apt install -y --no-install-recommends "$@" 2>/dev/null; then
        ci_apt update
        ci_apt install -y --no-install-recommends "$@"
    fi
}

ci_missing() {
    local command=$1
    shift
    command -v "$command" >/dev/null || missing+=("$@")
}

# Debian's npm conflicts with the NodeSource Node that some machines carry
# (apt-get would fail, and take the whole install line with it), so both come
# from Debian only where there is no node at all.
ci_install_node() {
    if ! command -v node >/dev/null; then
        ci_install nodejs npm
    elif ! command -v npm >/dev/null; then
        ci_install npm
    fi
}
