#!/usr/bin/env bash
# Builds Kivbcd.dll for 32-bit (x86) and 64-bit (x64) Windows with MinGW-w64,
# checks what each exports and imports, runs the test suite on each under
# Wine (the 32-bit and the 64-bit loader), then makes the release archive
# holding both and checks it (tests/windows/check_archive.sh). Run from
# anywhere.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

echo "== windows: packages"
mkdir -p build
export CI_APT_LOG=build/windows-apt.log
# wine32 is an i386 package: the architecture first, then its package lists.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${CI_SUDO[@]}" dpkg --add-architecture i386
    ci_apt update
fi
ci_install cmake make googletest unzip fonttools \
    gcc-mingw-w64-i686 g++-mingw-w64-i686 binutils-mingw-w64-i686 \
    gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    wine wine32:i386 wine64 llvm lld clang
unset CI_APT_LOG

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
    bash tests/windows/check_dll_tables.sh "$objdump" "$dll"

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

    # Wine's loader now and then crashes a process on its way out, after
    # every assertion has passed (seen with win32 on a loaded machine): a test
    # that fails is run once more, and fails for good only if it fails again.
    ctest --preset "$preset" -j "$(nproc)" --timeout 120 --repeat until-pass:2 </dev/null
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
