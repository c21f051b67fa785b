#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The source files that carry the licence line, each with the comment that holds it there:
# "STYLE<TAB>PATH" a line, STYLE cpp (//), hash (#) or roff (.\"). The files git tracks,
# or, outside a clone (an unpacked source package), every file under the root.
#   tools/spdx_files.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z
else
    find . -path ./.git -prune -o -path './build*' -prune -o -path ./debian/tolmir -prune \
        -o -path ./obj-\* -prune -o -type f -print0 | sed -z 's|^\./||'
fi | while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    case "$file" in
    fuzz/corpus/*) continue ;;
    *.cpp | *.h | *.hpp | *.c | *.cc | *.rc) echo "cpp	$file" ;;
    *.sh | *.py | *.cmake | *.mk | CMakeLists.txt | */CMakeLists.txt | debian/rules) echo "hash	$file" ;;
    *.[1-8]) echo "roff	$file" ;;
    *) if [ "$(head -c 2 "$file" | tr -d '\000')" = '#!' ]; then echo "hash	$file"; fi ;;
    esac
done
