#!/usr/bin/env bash
# Writes the seed corpus fuzz/corpus/<target>/ from tiny databases of tolmir-gen.
#   fuzz/make_corpus.sh [BUILD_DIR]     (default build; tolmir-gen must be built there)
set -euo pipefail
cd "$(dirname "$0")/.."
gen=${1:-build}/tools/tolmir-gen
corpus=fuzz/corpus
sep='@@NEXT@@'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$corpus"
for t in name_file record_file record_count change_list prefix_list dictionary edits check apply; do
    mkdir -p "$corpus/$t"
done

i=0
for sizes in "1 2 1 1" "2 6 8 3" "3 12 20 6" "4 30 40 10"; do
    read -r seed names indiv marr <<<"$sizes"
    i=$((i + 1))
    d=$work/db$i
    mkdir -p "$d"
    extra=()
    [ "$seed" = 3 ] && extra+=(--zero-count)
    [ "$seed" = 4 ] && extra+=(--above-count)
    "$gen" --seed "$seed" --names "$names" --individuals "$indiv" --marriages "$marr" \
        --prefix-list 4 --dictionary 5 --edits "$d/EDITS" 3 "${extra[@]}" "$d" >/dev/null
    cp "$d/NAME2.DAT" "$corpus/name_file/db$i"
    { printf '\0'; cat "$d/INDIV2.DAT"; } >"$corpus/record_file/indiv$i"
    { printf '\1'; cat "$d/MARR2.DAT"; } >"$corpus/record_file/marr$i"
    head -c 21 "$d/NAME2.DAT" >"$corpus/record_count/name$i"
    head -c 21 "$d/INDIV2.DAT" >"$corpus/record_count/indiv$i"
    cp "$d/TOLMIR.PFX" "$corpus/prefix_list/db$i"
    cp "$d/TOLMIR.DCT" "$corpus/dictionary/db$i"
    cp "$d/EDITS" "$corpus/edits/db$i"
    { cat "$d/NAME2.DAT"; printf '%s' "$sep"; cat "$d/INDIV2.DAT"; printf '%s' "$sep"
      cat "$d/MARR2.DAT"; } >"$corpus/check/db$i"
    { cat "$corpus/check/db$i"; printf '%s' "$sep"; cat "$d/EDITS"; printf '%s' "$sep"
      cat "$d/TOLMIR.PFX"; printf '%s' "$sep"; cat "$d/TOLMIR.DCT"; } >"$corpus/apply/db$i"
done

# Change lists: deletions, replacements, a partial last record.
printf '\7\0\0\0' >"$corpus/change_list/delete"
printf '\54\1\2\0\322\4\0\0' >"$corpus/change_list/replace"
printf '\1\0\2\0\3' >"$corpus/change_list/partial"
# Header counts as text in their odd forms.
printf ' 12.5      0         ' >"$corpus/record_count/fraction"
printf ' -3       0          ' >"$corpus/record_count/negative"
printf ' 9999999999 0        ' >"$corpus/record_count/huge"
