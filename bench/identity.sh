#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Byte identity of two tolmir binaries: on the databases of the benchmark and of the
# property tests, and on SEEDS more generated databases of varied size with random edits,
# both binaries run --list, --similar (with --suggest, and by Soundex), --check, --apply
# --output and --apply --in-place in the same directories; their exit codes, standard
# output and error, and every file they leave (the suggestion too) must be equal byte for
# byte.
#   bench/identity.sh BEFORE_TOLMIR NEW_TOLMIR [SEEDS] [--no-large]
set -euo pipefail
before=$(realpath "$1") new=$(realpath "$2") seeds=${3:-100} large=${4:-}
root=$(cd "$(dirname "$0")/.." && pwd)
gen=${TOLMIR_GEN:-$root/build-bench/tools/tolmir-gen}
work=$(mktemp -d "${TMPDIR:-/tmp}/tolmir-identity-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs every command of one binary on a copy of $work/data; the results go to $1.
run_all() {
    local bin=$1 result=$2 rules=$3
    local r=(); [ -n "$rules" ] && r=(--rules "$rules")
    rm -rf "$work/run" && mkdir -p "$work/run/out" "$work/run/suggested" &&
        cp -r "$work/data" "$work/run/data" && cp -r "$work/data" "$work/run/inplace"
    : >"$result"
    local code
    for cmd in list similar suggest soundex check apply inplace checkout checkinplace; do
        set +e
        case $cmd in
        list) (cd "$work/run" && "$bin" --list "${r[@]}" data/) >"$work/o" 2>"$work/e" ;;
        similar) (cd "$work/run" && "$bin" --similar "${r[@]}" data/) >"$work/o" 2>"$work/e" ;;
        suggest) (cd "$work/run" && "$bin" --similar --suggest suggested/EDITS "${r[@]}" data/) \
            >"$work/o" 2>"$work/e" ;;
        soundex) (cd "$work/run" && "$bin" --similar --code soundex data/) >"$work/o" 2>"$work/e" ;;
        check) (cd "$work/run" && "$bin" --check data/) >"$work/o" 2>"$work/e" ;;
        apply) (cd "$work/run" && "$bin" --apply ../edits "${r[@]}" --output out/ data/) >"$work/o" 2>"$work/e" ;;
        inplace) (cd "$work/run" && "$bin" --apply ../edits "${r[@]}" --in-place inplace/) >"$work/o" 2>"$work/e" ;;
        checkout) (cd "$work/run" && "$bin" --check out/) >"$work/o" 2>"$work/e" ;;
        checkinplace) (cd "$work/run" && "$bin" --check inplace/) >"$work/o" 2>"$work/e" ;;
        esac
        code=$?
        set -e
        { echo "== $cmd exit $code"; cat "$work/o"; echo "-- stderr"; cat "$work/e"; } >>"$result"
    done
    # The change report heads each section with the time of its run, which differs from
    # one run of the same actions to the next: that time alone is left out.
    (cd "$work/run" && find . -type f | sort | while read -r f; do
        case $(basename "$f") in
        TOLMIR.RPT | tolmir.rpt) sum=$(sed -E 's/^(== [^,]*, ).*$/\1<time>/' "$f" | sha256sum) ;;
        *) sum=$(sha256sum <"$f") ;;
        esac
        echo "$f ${sum:0:64}"
    done) >>"$result"
}

compared=0
compare_case() {  # compare_case LABEL RULES GENERATOR-OPTIONS...
    local label=$1 rules=$2; shift 2
    rm -rf "$work/data" && mkdir -p "$work/data"
    "$gen" "$@" --edits "$work/edits" "${EDIT_COUNT:-0}" "$work/data" >/dev/null
    run_all "$before" "$work/before.txt" "$rules"
    run_all "$new" "$work/new.txt" "$rules"
    if ! cmp -s "$work/before.txt" "$work/new.txt"; then
        echo "DIFFERENT: $label ($*; rules '$rules')"
        diff "$work/before.txt" "$work/new.txt" | head -20
        exit 1
    fi
    compared=$((compared + 1))
}

# The property tests' shapes: seed names individuals marriages edits extra rules.
while read -r seed n i m e extra rules; do
    [ "$extra" = - ] && extra=""
    [ "$rules" = - ] && rules=""
    EDIT_COUNT=$e compare_case "property $seed" "$rules" --seed "$seed" --names "$n" \
        --individuals "$i" --marriages "$m" --prefix-list --dictionary ${extra//,/ }
done <<'SHAPES'
1 1 0 0 0 - -
2 1 6 2 0 - first
3 2 3 1 0 - -
4 3 10 4 1 - mc
5 8 30 10 3 --zero-count -
6 40 120 40 10 --lowercase-names first,mc,mac
7 300 900 250 60 --zero-count mac
8 2000 6000 1800 300 - first
9 5000 4000 1000 400 --zero-count,--lowercase-names -
SHAPES
for seed in 20 21 22 23 24 25 26 27; do
    extra=""; [ $((seed % 2)) = 1 ] && extra=--zero-count
    rules=""; [ $((seed % 3)) != 0 ] && rules=first
    EDIT_COUNT=$((2 * (seed - 20))) compare_case "property $seed" "$rules" --seed "$seed" \
        --names $((15 + 37 * (seed - 20))) --individuals $((60 * (seed - 19))) \
        --marriages $((20 * (seed - 19))) --prefix-list --dictionary $extra
done
if [ "$large" != --no-large ]; then
    EDIT_COUNT=1000 compare_case "benchmark a" "" --names 65535 --individuals 65535 \
        --marriages 65535 --prefix-list 50 --dictionary 5000
    EDIT_COUNT=1000 compare_case "benchmark b" "" --names 65535 --individuals 1000000 \
        --marriages 300000 --prefix-list 50 --dictionary 5000
fi

# Generated seeds: sizes, options, rules and the number of edits all vary with the seed.
all_rules=("" first mc mac "first,mc" "first,mc,mac")
for ((s = 1; s <= seeds; s++)); do
    seed=$((1000 + s))
    h=$(((seed * 2654435761) % 4294967296))
    names=$((1 + h % 20000))
    indiv=$((h / 7 % 40000))
    marr=$((h / 11 % 12000))
    opts=(--seed "$seed" --names "$names" --individuals "$indiv" --marriages "$marr")
    [ $((h / 13 % 2)) = 1 ] && opts+=(--prefix-list $((h / 17 % 60)))
    [ $((h / 19 % 2)) = 1 ] && opts+=(--dictionary $((h / 23 % 3000)))
    [ $((h / 29 % 3)) = 0 ] && opts+=(--zero-count)
    [ $((h / 31 % 5)) = 0 ] && opts+=(--lowercase-names)
    [ $((h / 37 % 9)) = 0 ] && opts+=(--above-count)
    EDIT_COUNT=$((h / 41 % (names < 1500 ? names : 1500))) \
        compare_case "seed $seed" "${all_rules[$((h / 43 % 6))]}" "${opts[@]}"
done
echo "identical on $compared databases ($seeds generated seeds)"
