#!/usr/bin/env bash
# Checks the Windows release archive: it holds exactly the files a caller
# needs, the DLLs and import libraries are the very files of the builds that
# the tests ran on, each DLL is of its folder's bitness, and a C program
# compiled with MinGW-w64 against the unpacked archive (its header and
# MinGW import library) runs under Wine with the DLL from the archive.
#
#   check_archive.sh ZIP X86_BUILD X64_BUILD
#
# The builds are those of the windows and windows-x64 presets; their Wine
# prefixes (with a server running, see .ci/windows.sh) run the programs.
set -euo pipefail
zip=$(realpath "$1")
declare -A builds=([x86]=$(realpath "$2") [x64]=$(realpath "$3"))
declare -A triplets=([x86]=i686-w64-mingw32 [x64]=x86_64-w64-mingw32)
declare -A formats=([x86]=pei-i386 [x64]=pei-x86-64)
declare -A loaders=([x86]=wine [x64]=/usr/lib/wine/wine64)
declare -A winearchs=([x86]=win32 [x64]=win64)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "${builds[x86]}/CMakeCache.txt")

fail() { echo "error: $*" >&2; exit 1; }

top=Kivbcd-$version-windows
expected=$(printf '%s\n' "$top/"{README.md,LICENSE,CHANGELOG.md,include/kivbcd.h} \
                         "$top/"{x86,x64}/{Kivbcd.dll,kivbcd.def,kivbcd.lib,libkivbcd.dll.a} | sort)
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$listed" = "$expected" ] || fail "$zip holds"$'\n'"$listed"$'\n'"not"$'\n'"$expected"
echo "ok: $(basename "$zip") holds the $(wc -l <<<"$listed") files"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
root=$work/$top

for arch in x86 x64; do
    build=${builds[$arch]}
    for file in Kivbcd.dll kivbcd.lib libkivbcd.dll.a kivbcd.def; do
        cmp -s "$root/$arch/$file" "$build/$file" ||
            fail "$arch/$file is not the file of the build in $build"
    done
    format=$("${triplets[$arch]}-objdump" -f "$root/$arch/Kivbcd.dll" |
             sed -n 's/.*file format //p')
    [ "$format" = "${formats[$arch]}" ] || fail "$arch/Kivbcd.dll is $format, not ${formats[$arch]}"

    # A MinGW user's build from the unpacked archive, run beside its DLL.
    "${triplets[$arch]}-gcc" -std=c11 -Wall -Wextra -Werror -I"$root/include" \
        "$here/../install/consumer/consumer.c" -L"$root/$arch" -lkivbcd -o "$root/$arch/consumer.exe"
    prefix=$(sed -n 's/^KIVBCD_WINEPREFIX:PATH=//p' "$build/CMakeCache.txt")
    out=$(cd "$root/$arch" && WINEPREFIX=$prefix WINEARCH=${winearchs[$arch]} \
          "${loaders[$arch]}" consumer.exe </dev/null | tr -d '\r') ||
        fail "the consumer built against $arch/ failed under Wine"
    [ "$out" = "$version" ] || fail "the consumer built against $arch/ printed '$out', not $version"
    echo "ok: $arch: the build's files, ${formats[$arch]}, a MinGW consumer runs"
done
