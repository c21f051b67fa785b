#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The file names check: the names of the database's files and of the system's own ("NAME2",
# "NAME2.DAT", ".NEW", "TOLMIR.JNL", ...) are written once, in src/db/file_names.h; code
# elsewhere takes them from there. A string that is such a name alone is flagged; a
# message that names a file within its text, and comments, are not. Prints FILE:LINE for
# each, and fails.
#   tools/check_file_names.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
name='"((NAME2|INDIV2|MARR2)(\.[A-Z0-9]{3})?|\.(DAT|NEW|OLD)|[A-Z0-9]{1,8}\.(DAT|NEW|OLD|LST|PFX|DCT|JNL|RPT|FPR|DST|BAK))"'
cd "$root"
found=$(find src -name '*.h' -o -name '*.cpp' | sort | grep -v '^src/db/file_names\.h$' |
    xargs grep -nE "$name" /dev/null |
    while IFS= read -r hit; do
        # file:line:code, the code without its comment
        code=${hit#*:*:}
        code=${code%%//*}
        if grep -qE "$name" <<<"$code"; then echo "$hit"; fi
    done || true)
if [ -n "$found" ]; then
    echo "file names written outside src/db/file_names.h:"
    echo "$found"
    exit 1
fi
