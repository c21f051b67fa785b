#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/check_complexity.sh over sources made here: a function over either limit fails the
# check unless the allow-list names it, one at the limits passes.
#   tests/tools/check_complexity_test.sh SOURCE_ROOT
set -euo pipefail
check=$1/tools/check_complexity.sh
command -v pmccabe >/dev/null || { echo "pmccabe is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A function of N statements on as many lines, and one with N branches.
long() { echo "int $1() {"; for ((i = 0; i < $2; ++i)); do echo "    f($i);"; done; echo "}"; }
branchy() {
    echo "int $1(int x) {"
    for ((i = 1; i < $2; ++i)); do echo "    if (x == $i) return $i;"; done
    echo "    return 0;"; echo "}"
}

failures=0
# name | source | allow-list | exit status | text the output must hold
while IFS='|' read -r name source allow want text; do
    rm -rf "$work/root" && mkdir -p "$work/root/src"
    eval "$source" >"$work/root/src/a.cpp"
    printf '%b' "$allow" >"$work/allow.txt"
    got=0
    output=$(bash "$check" "$work/root" "$work/allow.txt" 2>&1) || got=$?
    if [ "$got" != "$want" ] || [[ "$output" != *"$text"* ]]; then
        echo "$name: exit $got (wanted $want), output: $output"
        failures=1
    fi
done <<'CASES'
at the limits|long atLimit 78; branchy fine 20||0|
too long|long tooLong 79||1|src/a.cpp: tooLong has complexity 1 and 81 lines
too complex|branchy tooBranchy 21||1|src/a.cpp: tooBranchy has complexity 21 and
allowed|long tooLong 79|# comment\nsrc/a.cpp tooLong\n|0|(allowed by
allowed no longer over|long fine 10|src/a.cpp fine\n|0|fine in src/a.cpp is within the limits
no functions|echo 'int x;'||1|pmccabe found no functions
CASES
exit $failures
