#!/usr/bin/env bash
# Builds Kivbcd.dll for 32-bit (x86) and 64-bit (x64) Windows with MinGW-w64,
# checks what each exports and imports, runs the test suite on each under
# Wine (the 32-bit and the 64-bit loader), then makes the release archive
# holding both and checks it (tests/windows/check_archive.sh). Run as root
# from anywhere; expects the package lists to be fresh (apt-get update)
# except for i386.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
export DEBIAN_FRONTEND=noninteractive

echo "== windows: packages"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update -qq
fi
packages=(cmake make googletest unzip
          gcc-mingw-w64-i686 g++-mingw-w64-i686 binutils-mingw-w64-i686
          gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine32:i386 wine64 llvm lld clang)
# Another apt-get may hold the lock for a while (on a shared machine).
apt_install=(apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends)
if ! "${apt_install[@]}" "${packages[@]}" </dev/null >/tmp/kivbcd-windows-apt.log 2>&1; then
    # Stale or missing package lists: fetch them and try once more.
    apt-get update -qq -o DPkg::Lock::Timeout=600
    "${apt_install[@]}" "${packages[@]}" </dev/null
fi

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
servers=()
trap 'for p in "${servers[@]}"; do WINEPREFIX=$p wineserver -k >/dev/null 2>&1 || true; done' EXIT

# preset, objdump, Wine loader, WINEARCH
build_and_test() {
    local preset=$1 objdump=$2 loader=$3 arch=$4
    local build=build/$preset
    local dll=$build/Kivbcd.dll

    echo "== windows ($preset): build"
    cmake --preset "$preset" </dev/null
    cmake --build --preset "$preset" -j "$(nproc)" </dev/null

    echo "== windows ($preset): export and import tables of $dll"
    local exports expected imports
    exports=$("$objdump" -p "$dll" |
              sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
              sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)
    expected=$(printf '%s\n' Bcd_CheckData Bcd_CheckDataLength Bcd_CheckProtocol Bcd_GetBarcode \
                             Bcd_GetControlParam Bcd_GetProtocolLimit | sort)
    echo "exports:" $exports
    if [ "$exports" != "$expected" ]; then
        echo "error: $dll must export exactly:" $expected >&2
        exit 1
    fi
    imports=$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    echo "imports:" $imports
    if [ "$imports" != "$(printf '%s\n' kernel32.dll msvcrt.dll)" ]; then
        echo "error: $dll must need only KERNEL32.dll and msvcrt.dll" >&2
        exit 1
    fi

    echo "== windows ($preset): tests under Wine ($arch)"
    # The prefix that the build's emulator uses.
    local prefix
    prefix=$(sed -n 's/^KIVBCD_WINEPREFIX:PATH=//p' "$build/CMakeCache.txt")
    export WINEPREFIX=$prefix WINEARCH=$arch
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        "$loader" wineboot -i </dev/null >/dev/null 2>&1
    fi
    # Start the server and Wine's services first, away from CTest's output:
    # a service started by a test would hold CTest's pipe open. A server left
    # running in this prefix goes first.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    servers+=("$WINEPREFIX")
    "$loader" wineboot </dev/null >/dev/null 2>&1

    ctest --preset "$preset" -j "$(nproc)" --timeout 120 </dev/null
}

build_and_test windows-x64 x86_64-w64-mingw32-objdump /usr/lib/wine/wine64 win64
build_and_test windows i686-w64-mingw32-objdump wine win32

echo "== windows: release archive"
rm -f build/windows/Kivbcd-*-windows.zip
cmake --build --preset windows --target package </dev/null
bash tests/windows/check_archive.sh build/windows/Kivbcd-*-windows.zip build/windows build/windows-x64

echo "== windows: the archive without the DLL of the other bitness"
# Refused before anything is installed, with the reason (not CPack's bare
# "No such file or directory").
if refused=$(cd build/windows && cpack --config CPackConfig.cmake \
        -D CPACK_KIVBCD_OTHER_BUILD="$PWD/no-such-build" </dev/null 2>&1); then
    echo "error: the package target made an archive without the other DLL" >&2
    exit 1
fi
grep -q "the release archive needs both DLLs" <<<"$refused" ||
    { echo "$refused" >&2; echo "error: no clear reason for the refused archive" >&2; exit 1; }
echo "refused as it should be"
