#!/usr/bin/env bash
# Builds Kivbcd.dll with MinGW-w64, checks what it exports and imports, and
# runs the test suite on it under Wine. Run as root from anywhere; expects
# the package lists to be fresh (apt-get update) except for i386.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
export DEBIAN_FRONTEND=noninteractive

echo "== windows: packages"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update -qq
fi
packages=(cmake make googletest gcc-mingw-w64-i686 g++-mingw-w64-i686 binutils-mingw-w64-i686
          wine wine32:i386)
if ! apt-get install -y -qq --no-install-recommends "${packages[@]}" </dev/null >/tmp/kivbcd-windows-apt.log 2>&1; then
    # Stale or missing package lists: fetch them and try once more.
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${packages[@]}" </dev/null
fi

echo "== windows: build"
cmake --preset windows </dev/null
cmake --build --preset windows -j "$(nproc)" </dev/null

build=build/windows
dll=$build/Kivbcd.dll
objdump=i686-w64-mingw32-objdump

echo "== windows: export and import tables of $dll"
exports=$("$objdump" -p "$dll" |
          sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)
expected=$(printf '%s\n' Bcd_CheckData Bcd_CheckDataLength Bcd_CheckProtocol Bcd_GetBarcode \
                         Bcd_GetControlParam Bcd_GetProtocolLimit | sort)
echo "exports:" $exports
if [ "$exports" != "$expected" ]; then
    echo "error: Kivbcd.dll must export exactly:" $expected >&2
    exit 1
fi
imports=$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
echo "imports:" $imports
if [ "$imports" != "$(printf '%s\n' kernel32.dll msvcrt.dll)" ]; then
    echo "error: Kivbcd.dll must need only KERNEL32.dll and msvcrt.dll" >&2
    exit 1
fi

echo "== windows: tests under Wine"
# The prefix that the build's emulator uses.
WINEPREFIX=$(sed -n 's/^KIVBCD_WINEPREFIX:PATH=//p' "$build/CMakeCache.txt")
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1
fi
# Start the server and Wine's services first, away from CTest's output:
# a service started by a test would hold CTest's pipe open. A server left
# running in this prefix goes first.
wineserver -k >/dev/null 2>&1 || true
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot </dev/null >/dev/null 2>&1

ctest --preset windows -j "$(nproc)" --timeout 120 </dev/null
