#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The complexity check: no function in src/ longer than 80 lines or with a cyclomatic
# complexity over 20, as pmccabe counts them (its first column, a switch counted once).
# Prints each one over, and fails; a function named in the allow-list (lines of
# "FILE FUNCTION", as pmccabe names them, # for comments) is printed but passes. Exits 77,
# a skip to ctest, when pmccabe is not installed.
#   tools/check_complexity.sh [SOURCE_ROOT [ALLOW_LIST]]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
allow=${2:-$root/tools/complexity_allow.txt}
readonly max_lines=80 max_complexity=20

if ! command -v pmccabe >/dev/null; then
    echo "pmccabe is not installed (apt-get install pmccabe): the complexity check is skipped"
    exit 77
fi

declare -A allowed
if [ -f "$allow" ]; then
    while read -r file function; do
        case "$file" in '' | '#'*) continue ;; esac
        allowed["$file $function"]=1
    done <"$allow"
fi

cd "$root"
mapfile -t files < <(find src -name '*.cpp' -o -name '*.h' | sort)
[ ${#files[@]} -gt 0 ] || { echo "no sources under $root/src" >&2; exit 1; }

status=0
functions=0
declare -A over
# Columns: complexity, traditional complexity, statements, first line, lines, and
# "FILE(LINE): FUNCTION". pmccabe's complaints about braces it cannot pair go unread.
while IFS=$'\t' read -r complexity _ _ _ lines where; do
    functions=$((functions + 1))
    [ "$complexity" -gt $max_complexity ] || [ "$lines" -gt $max_lines ] || continue
    file=${where%%(*}
    function=${where#*): }
    over["$file $function"]=1
    text="$file: $function has complexity $complexity and $lines lines"
    if [ -n "${allowed["$file $function"]+set}" ]; then
        echo "$text (allowed by ${allow#"$root"/})"
    else
        echo "$text (at most $max_complexity and $max_lines)"
        status=1
    fi
done < <(pmccabe "${files[@]}" 2>/dev/null)
# A pmccabe that reads nothing would pass everything.
[ $functions -gt 0 ] || { echo "pmccabe found no functions in $root/src" >&2; exit 1; }
for entry in "${!allowed[@]}"; do
    [ -n "${over[$entry]+set}" ] ||
        echo "note: ${entry#* } in ${entry%% *} is within the limits: its line in ${allow#"$root"/} can go"
done
exit $status
