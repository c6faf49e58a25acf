#!/usr/bin/env bash
# Builds the C consumer against an installed Kivbcd and runs it: with
# pkg-config (shared, and static with --static into a program that needs no
# libkivbcd.so) and with find_package(Kivbcd) (both libraries). Where the
# install has the label library, the C++ consumer too, with pkg-config
# (kivbcd-label) and find_package (Kivbcd::label).
#
#   consumers.sh PREFIX WORK [BUILD]
#
# PREFIX is the installed tree (its pkg-config file is looked for under it,
# in lib/ or a multiarch folder), WORK an empty folder for the builds. With
# BUILD, that build tree is first installed into PREFIX with
# `cmake --install BUILD --prefix PREFIX`.
set -euo pipefail
prefix=$(realpath -m "$1")
work=$(realpath -m "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cc=${CC:-cc}
cxx=${CXX:-c++}

fail() { echo "error: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
if [ $# -ge 3 ]; then
    rm -rf "$prefix"
    cmake --install "$3" --prefix "$prefix" >"$work/install.log"
fi

pc=$(find "$prefix" -path '*/pkgconfig/kivbcd.pc' | head -n 1)
[ -n "$pc" ] || fail "no pkgconfig/kivbcd.pc under $prefix"
# This tree's pkg-config files first, then the machine's (zlib).
export PKG_CONFIG_PATH=${pc%/kivbcd.pc}
unset PKG_CONFIG_LIBDIR
version=$(pkg-config --modversion kivbcd)
libdir=$(pkg-config --variable=libdir kivbcd)
[ "$(realpath "$libdir")" = "$(realpath "${pc%/pkgconfig/kivbcd.pc}")" ] ||
    fail "kivbcd.pc names libdir $libdir, not the folder it is in"

# The consumer prints the header's version: it must be the package's.
run() {
    local out
    out=$("$@") || fail "$* failed"
    [ "$out" = "$version" ] || fail "$* printed '$out', the header's version, not $version"
    echo "ok: $*"
}

read -r -a cflags <<<"$(pkg-config --cflags kivbcd)"
read -r -a libs <<<"$(pkg-config --libs kivbcd)"
"$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror "${cflags[@]}" "$here/consumer/consumer.c" \
      "${libs[@]}" "-Wl,-rpath,$libdir" -o "$work/pkg-config-shared"
readelf -d "$work/pkg-config-shared" | grep -q 'NEEDED.*libkivbcd\.so\.1' ||
    fail "the program linked with pkg-config --libs does not need libkivbcd.so.1"
run "$work/pkg-config-shared"

read -r -a cflags <<<"$(pkg-config --static --cflags kivbcd)"
read -r -a libs <<<"$(pkg-config --static --libs kivbcd)"
"$cc" -std=c11 -static -Wall -Wextra -Wpedantic -Werror "${cflags[@]}" \
      "$here/consumer/consumer.c" "${libs[@]}" -o "$work/pkg-config-static"
if readelf -d "$work/pkg-config-static" | grep -q NEEDED; then
    fail "the program linked with pkg-config --static needs shared libraries"
fi
run "$work/pkg-config-static"

label=0
if [ -f "${pc%/kivbcd.pc}/kivbcd-label.pc" ]; then
    label=1
    read -r -a cflags <<<"$(pkg-config --cflags kivbcd-label)"
    read -r -a libs <<<"$(pkg-config --libs kivbcd-label)"
    "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror "${cflags[@]}" \
           "$here/consumer/label_consumer.cpp" "${libs[@]}" "-Wl,-rpath,$libdir" \
           -o "$work/pkg-config-label"
    run "$work/pkg-config-label"
fi

cmake -S "$here/consumer" -B "$work/cmake" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_PREFIX_PATH="$prefix" -DEXPECTED_PREFIX="$prefix" \
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/cmake.log" ||
    { cat "$work/cmake.log" >&2; fail "find_package(Kivbcd) from $prefix"; }
cmake --build "$work/cmake" >>"$work/cmake.log" ||
    { cat "$work/cmake.log" >&2; fail "building against Kivbcd::kivbcd from $prefix"; }
run "$work/cmake/consumer_shared"
run "$work/cmake/consumer_static"
if [ "$label" = 1 ]; then
    run "$work/cmake/label_consumer"
fi
