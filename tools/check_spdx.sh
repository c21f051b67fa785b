#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails naming every source file (tools/spdx_files.sh) whose first three lines lack the
# licence line; tools/add_spdx.sh puts it there.
#   tools/check_spdx.sh [SOURCE_ROOT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$here/.." && pwd)}
line='SPDX-License-Identifier: GPL-3.0-or-later'

missing=0
checked=0
while IFS=$'\t' read -r _ file; do
    checked=$((checked + 1))
    if ! head -n 3 "$root/$file" | grep -F "$line" >/dev/null; then
        echo "$file: no \"$line\" in its first three lines"
        missing=$((missing + 1))
    fi
done < <("$here/spdx_files.sh" "$root")
[ "$checked" -gt 0 ] || { echo "no source file found under $root"; exit 1; }
if [ "$missing" -gt 0 ]; then
    echo "$missing of $checked source files lack the licence line (tools/add_spdx.sh adds it)"
    exit 1
fi
echo "all $checked source files carry the licence line"
