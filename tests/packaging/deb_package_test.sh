#!/usr/bin/env bash
# The Debian package that `./dev.sh package` makes: built by CPack from this build, its
# name, dependencies and files as Debian expects them, no error from lintian (when it is
# installed), and, unpacked into a scratch root, a program that runs.
#   deb_package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
for tool in dpkg dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (a Debian system with dpkg-dev is needed)"
        exit 77
    fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -B "$scratch/package") >"$scratch/log" 2>&1 || {
    cat "$scratch/log"
    exit 1
}
deb="$scratch/package/tolmir_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || {
    echo "no $(basename "$deb"):"
    ls "$scratch/package"
    exit 1
}

failed=0
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libncursesw6 libisal2; do
    if [[ "$depends" != *"$library ("* ]]; then
        echo "Depends lacks $library: $depends"
        failed=1
    fi
done
expected="./usr/bin/tolmir
./usr/share/doc/tolmir/README.md
./usr/share/doc/tolmir/changelog.gz
./usr/share/doc/tolmir/copyright
./usr/share/doc/tolmir/file-formats.md
./usr/share/man/man1/tolmir.1.gz"
found=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
if [ "$found" != "$expected" ]; then
    echo "packaged files differ from what is expected:"
    diff <(echo "$expected") <(echo "$found") || true
    failed=1
fi

if command -v lintian >/dev/null; then
    lintian "$deb" >"$scratch/lintian" 2>/dev/null || true
    cat "$scratch/lintian"
    if grep -q '^E:' "$scratch/lintian"; then
        echo "lintian reports errors"
        failed=1
    fi
else
    echo "lintian is not installed: the package was not linted"
fi

dpkg -x "$deb" "$scratch/root"
installed="$scratch/root/usr/bin/tolmir"
if [ "$("$installed" --version | head -n 1)" != "tolmir $version" ]; then
    echo "the installed tolmir --version says: $("$installed" --version)"
    failed=1
fi
if ! "$installed" --help >"$scratch/help" || ! grep -q -- '--restore DIRECTORY' "$scratch/help"; then
    echo "the installed tolmir --help failed or lacks --restore:"
    cat "$scratch/help"
    failed=1
fi
[ "$failed" = 0 ] && echo "$(basename "$deb"): $depends"
exit "$failed"
