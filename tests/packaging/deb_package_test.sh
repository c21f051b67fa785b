#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as `./dev.sh package` builds it (packaging/build_deb.sh, that is
# dpkg-buildpackage): its name, dependencies and files as Debian expects them, a -dbgsym
# package beside it, the hardening that dpkg-buildflags asks for, nothing lintian would
# have a packager fix; then installed with dpkg into a database and a root of its own
# (the machine's own stay untouched): the program runs and states its licence, `man`
# finds its page, and removing it leaves nothing behind.
#   deb_package_test.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1
version=$2
for tool in dpkg dpkg-deb dpkg-buildpackage dh; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (a Debian system with dpkg-dev and debhelper is needed)"
        exit 77
    fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

deb=$("$source/packaging/build_deb.sh" "$source" "$scratch/package")
arch=$(dpkg --print-architecture)
failed=0
[ "$(basename "$deb")" = "tolmir_${version}_${arch}.deb" ] || {
    echo "the package is $(basename "$deb"), not tolmir_${version}_${arch}.deb"
    failed=1
}
[ -f "$scratch/package/tolmir-dbgsym_${version}_${arch}.deb" ] || {
    echo "no tolmir-dbgsym_${version}_${arch}.deb beside it:"
    ls "$scratch/package"
    failed=1
}

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libncursesw6 libisal2; do
    if [[ "$depends" != *"$library ("* ]]; then
        echo "Depends lacks $library: $depends"
        failed=1
    fi
done
expected="./usr/bin/tolmir
./usr/share/doc/tolmir/README.md.gz
./usr/share/doc/tolmir/changelog.gz
./usr/share/doc/tolmir/copyright
./usr/share/doc/tolmir/file-formats.md.gz
./usr/share/doc/tolmir/name-list-editor.png
./usr/share/man/man1/tolmir.1.gz"
found=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
if [ "$found" != "$expected" ]; then
    echo "packaged files differ from what is expected:"
    diff <(echo "$expected") <(echo "$found") || true
    failed=1
fi
if ! dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tolmir/copyright |
    grep '^License: GPL-3+$' >/dev/null; then
    echo "the packaged copyright file does not grant GPL-3+"
    failed=1
fi

mkdir "$scratch/unpacked"
dpkg -x "$deb" "$scratch/unpacked"
if readelf -S "$scratch/unpacked/usr/bin/tolmir" | grep -E '\.(symtab|debug_info) ' >/dev/null; then
    echo "the packaged program is not stripped (it has a symbol table or debug information)"
    failed=1
fi
if command -v hardening-check >/dev/null; then
    # Control flow protection cannot be had with Debian 12's start files (debian/buildflags.mk).
    hardening-check --nocfprotection "$scratch/unpacked/usr/bin/tolmir" || failed=1
else
    echo "hardening-check is not installed (devscripts): the hardening was not checked"
fi
if command -v lintian >/dev/null; then
    lintian --pedantic -I --fail-on error,warning,pedantic "${deb%.deb}.changes" \
        >"$scratch/lintian" 2>&1 || failed=1
    grep -v 'running with root privileges' "$scratch/lintian" || true
else
    echo "lintian is not installed: the package was not linted"
fi

# dpkg with a database and a root of its own; the libraries the package depends on are the
# machine's, so dependencies are not looked up in that empty database.
admin=$scratch/admin
root=$scratch/root
mkdir -p "$admin/updates" "$admin/info" "$root"
touch "$admin/status"
mydpkg() { dpkg --admindir="$admin" --instdir="$root" --force-depends --force-not-root \
    --force-script-chrootless "$@"; }
mydpkg -i "$deb" >"$scratch/install" 2>&1 || { cat "$scratch/install"; failed=1; }
installed=$root/usr/bin/tolmir
if [ "$("$installed" --version | head -n 1)" != "tolmir $version" ] ||
    ! "$installed" --version | grep 'GPL-3.0-or-later' >/dev/null; then
    echo "the installed tolmir --version says: $("$installed" --version)"
    failed=1
fi
if ! "$installed" --help >"$scratch/help" || ! grep -q -- '--restore DIRECTORY' "$scratch/help"; then
    echo "the installed tolmir --help failed or lacks --restore:"
    cat "$scratch/help"
    failed=1
fi
if command -v man >/dev/null; then
    page=$(MANPATH="$root/usr/share/man" MANWIDTH=80 MAN_KEEP_FORMATTING= man -P cat tolmir 2>&1) || true
    if ! grep -q 'clean the surname index' <<<"$page" || ! grep -q 'GPL' <<<"$page"; then
        echo "man tolmir does not show the installed page with its licence:"
        head -n 20 <<<"$page"
        failed=1
    fi
else
    echo "man is not installed (man-db): the installed page was not read with it"
fi
mydpkg --purge tolmir >"$scratch/remove" 2>&1 || { cat "$scratch/remove"; failed=1; }
left=$(cd "$root" && find . -mindepth 1 -not -type d)
if [ -n "$left" ]; then
    echo "removing the package left files behind:"
    echo "$left"
    failed=1
fi
[ "$failed" = 0 ] && echo "$(basename "$deb"): $depends; installed, ran, and removed leaving nothing"
exit "$failed"
