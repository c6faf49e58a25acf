#!/usr/bin/env bash
# Builds the Debian packages (libkivbcd1, libkivbcd-dev, kivbcd) with CPack,
# checks them with lintian (no errors allowed), unpacks them into a temporary
# root with dpkg-deb -x and builds and runs the C consumers against that root.
# Run from anywhere after the release build's packages are installed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

echo "== packages: tools"
mkdir -p build
CI_APT_LOG=build/packages-apt.log ci_install cmake dpkg-dev file lintian pkg-config

echo "== packages: build"
build=build/packages
# Debian's compiler and linker flags, with every hardening option.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS
# The Debian changelogs are dated by the last commit, not by the build.
if SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH
else
    unset SOURCE_DATE_EPOCH
fi
# Linked with the system's shared libraries (zlib), as Debian wants: a copy
# linked in would miss the system's security updates (lintian:
# embedded-library, statically-linked-binary).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DKIVBCD_BUILD_TESTS=OFF -DKIVBCD_WERROR=ON -DZLIB_USE_STATIC_LIBS=OFF \
      -DKIVBCD_TOOL_STATIC=OFF </dev/null >"$build.log" ||
    { cat "$build.log" >&2; exit 1; }
cmake --build "$build" -j "$(nproc)" </dev/null >>"$build.log" || { tail -n 50 "$build.log" >&2; exit 1; }
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB </dev/null >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
debs=("$build"/*.deb)
for deb in "${debs[@]}"; do
    echo "$(basename "$deb"):"
    dpkg-deb -f "$deb" Depends | sed 's/^/  Depends: /'
done

echo "== packages: lintian"
lintian --fail-on error --pedantic --info "${debs[@]}" >"$build/lintian.log" 2>&1 ||
    { cat "$build/lintian.log" >&2; echo "error: lintian found errors" >&2; exit 1; }
grep -E '^[EWIP]: ' "$build/lintian.log" || echo "lintian: no tags"

echo "== packages: consumers built against the unpacked packages"
root=$build/root
rm -rf "$root"
for deb in "${debs[@]}"; do
    dpkg-deb -x "$deb" "$root"
done
libdir=$(dirname "$(find "$root" -name 'libkivbcd.so.1' | head -n 1)")
version=$(dpkg-deb -f "$build"/libkivbcd1_*.deb Version)
tool_version=$(LD_LIBRARY_PATH=$libdir "$root/usr/bin/kivbcd" --version)
echo "$root/usr/bin/kivbcd --version: $tool_version"
case "$tool_version" in
    *" ${version%-*}"*) ;;
    *) echo "error: kivbcd --version does not name version ${version%-*}" >&2; exit 1 ;;
esac
bash tests/install/consumers.sh "$root/usr" "$build/consumers"
