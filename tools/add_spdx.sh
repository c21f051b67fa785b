#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Adds the licence line to every source file (tools/spdx_files.sh) that lacks it, as the
# first line, or after the first when that is a "#!" line. A file that has it is left as
# it is, so a second run changes nothing.
#   tools/add_spdx.sh [SOURCE_ROOT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$here/.." && pwd)}
line='SPDX-License-Identifier: GPL-3.0-or-later'

added=0
while IFS=$'\t' read -r style file; do
    path=$root/$file
    head -n 3 "$path" | grep -F "$line" >/dev/null && continue
    case "$style" in
    cpp) comment="// $line" ;;
    hash) comment="# $line" ;;
    roff) comment=".\\\" $line" ;;
    esac
    temporary=$(mktemp "$path.XXXXXX")
    if [ "$(head -c 2 "$path")" = '#!' ]; then
        { head -n 1 "$path"; printf '%s\n' "$comment"; tail -n +2 "$path"; } >"$temporary"
    else
        { printf '%s\n' "$comment"; cat "$path"; } >"$temporary"
    fi
    chmod --reference="$path" "$temporary"
    mv "$temporary" "$path"
    added=$((added + 1))
done < <("$here/spdx_files.sh" "$root")
echo "added the licence line to $added files"
