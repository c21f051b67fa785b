#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the source tree SOURCE with dpkg-buildpackage, from a copy
# of it in OUTDIR/tolmir-VERSION (the files git tracks or would track, or outside a clone
# every file but the build folders), so that the tree itself stays clean; the .deb files
# land in OUTDIR. The copy's files all take the time of the last commit, which is also
# SOURCE_DATE_EPOCH: two builds of one commit give the same bytes wherever and whenever
# they run. The test suite is not run again (DEB_BUILD_OPTIONS=nocheck): ./dev.sh test
# runs it with the same flags. Prints the path of the tolmir .deb.
#   packaging/build_deb.sh SOURCE OUTDIR
set -euo pipefail
source=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
version=$(sed -n '1s/^tolmir (\([^)]*\)).*/\1/p' "$source/debian/changelog")
[ -n "$version" ] || { echo "no version in $source/debian/changelog" >&2; exit 1; }
tree=$out/tolmir-$version
rm -rf "$tree"
mkdir -p "$tree"

if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z -co --exclude-standard | tar --null -T - -cf -) | tar -C "$tree" -xf -
    : "${SOURCE_DATE_EPOCH:=$(git -C "$source" log -1 --format=%ct)}"
else
    tar -C "$source" --exclude='./build*' --exclude='./obj-*' --exclude=./demo -cf - . | tar -C "$tree" -xf -
    : "${SOURCE_DATE_EPOCH:=$(cd "$source" && dpkg-parsechangelog -S Timestamp)}"
fi
export SOURCE_DATE_EPOCH
find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 4 ] || jobs=4
(cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" DEB_BUILD_PROFILES=nocheck \
    dpkg-buildpackage -us -uc -b) \
    >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    echo "dpkg-buildpackage failed: $out/build.log" >&2
    exit 1
}
deb=$out/tolmir_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "dpkg-buildpackage made no $deb" >&2; exit 1; }
echo "$deb"
