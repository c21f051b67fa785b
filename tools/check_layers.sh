#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers check: every `#include "folder/file.h"` in src/ must name the including file's
# own folder or a folder that the layer table in docs/developing.md allows it. Prints FILE:LINE for
# each one that may not, and fails; also fails when a folder has no row in the table.
#   tools/check_layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# The table's rows: | `folder` | `a`, `b` | (or "nothing"), between the two markers.
declare -A allowed
while IFS='|' read -r _ folder includes _; do
    folder=$(tr -d '` ' <<<"$folder")
    allowed[$folder]=" $(tr -d '`' <<<"$includes" | tr ',' ' ') "
done < <(sed -n '/<!-- layers -->/,/<!-- \/layers -->/p' "$root/docs/developing.md" | grep '^| `')
[ ${#allowed[@]} -gt 0 ] || { echo "no layer table found in $root/docs/developing.md" >&2; exit 1; }

status=0
cd "$root/src"
while IFS= read -r file; do
    own=$(dirname "$file")
    [ "$own" = . ] && own=$(basename "$file")
    if [ -z "${allowed[$own]+set}" ]; then
        echo "src/$file: the folder $own has no row in the layer table of docs/developing.md"
        status=1
        continue
    fi
    while IFS=: read -r line included; do
        folder=$(dirname "$included")
        [ "$folder" = . ] || [ "$folder" = "$own" ] && continue
        case "${allowed[$own]}" in *" $folder "*) continue ;; esac
        echo "src/$file:$line: $own may not include $folder (\"$included\")"
        status=1
    done < <(grep -n '^#include "' "$file" | sed 's/^\([0-9]*\):#include "\([^"]*\)".*/\1:\2/')
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
exit $status
