#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` into a scratch prefix puts the program, stripped, its manual page and
# the user's documents where the ecosystem expects them, and nothing else: no test,
# benchmark or tool, and no part of the README meant for those who work on the source.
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
share/doc/tolmir/name-list-editor.png
share/man/man1/tolmir.1"
found=$(cd "$scratch/prefix" && find . -type f | sed 's|^\./||' | sort)
if [ "$found" != "$expected" ]; then
    echo "installed files differ from what is expected:"
    diff <(echo "$expected") <(echo "$found") || true
    exit 1
fi
failed=0
if readelf -S "$scratch/prefix/bin/tolmir" | grep -E '\.(symtab|debug_info) ' >/dev/null; then
    echo "the installed program is not stripped (it has a symbol table or debug information)"
    failed=1
fi
readme=$scratch/prefix/share/doc/tolmir/README.md
for developers in dev.sh ctest 'layers'; do
    if grep -q "$developers" "$readme"; then
        echo "the installed README speaks of $developers:"
        grep -n "$developers" "$readme"
        failed=1
    fi
done
if ! grep -q '](name-list-editor.png)' "$readme"; then
    echo "the installed README does not show the picture beside it"
    failed=1
fi
"$scratch/prefix/bin/tolmir" --version || failed=1
exit "$failed"
