#!/usr/bin/env bash
# `cmake --install` into a scratch prefix puts the program, its manual page and its
# documents where the ecosystem expects them, and nothing else: no test, benchmark or tool.
#   cmake_install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/log" 2>&1 || {
    cat "$scratch/log"
    exit 1
}
expected="bin/tolmir
share/doc/tolmir/README.md
share/doc/tolmir/file-formats.md
share/man/man1/tolmir.1"
found=$(cd "$scratch/prefix" && find . -type f | sed 's|^\./||' | sort)
if [ "$found" != "$expected" ]; then
    echo "installed files differ from what is expected:"
    diff <(echo "$expected") <(echo "$found") || true
    exit 1
fi
"$scratch/prefix/bin/tolmir" --version
