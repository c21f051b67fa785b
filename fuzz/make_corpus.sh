#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
for t in name_file record_file record_count change_list prefix_list dictionary edits check apply journal; do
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

# Rotation journals with the files of a data directory, at each stage of the renames:
# db1 is the old set and db2 the new one (TOLMIR.JNL, then NAME2 .DAT .NEW .OLD, INDIV2
# ..., MARR2 ...; an empty part is a missing file).
python3 - "$work" "$corpus/journal" "$sep" <<'PY'
import os, sys, zlib
work, out, sep = sys.argv[1], sys.argv[2], sys.argv[3].encode()
bases = ["NAME2", "INDIV2", "MARR2"]
def read(db, base):
    with open(os.path.join(work, db, base + ".DAT"), "rb") as f:
        return f.read()
old = {b: read("db1", b) for b in bases}
new = {b: read("db2", b) for b in bases}
def journal(had=True):
    text = b"TOLMIR.JNL 2\n"
    for b in bases:
        e = b.encode()
        text += b"set %s old %d size %d crc %08x files %s.DAT %s.NEW %s.OLD\n" % (
            e, 1 if had else 0, len(new[b]), zlib.crc32(new[b]), e, e, e)
    return text + b"sum %08x\n" % zlib.crc32(text)
def write(name, jnl, files):
    parts = [jnl]
    for b in bases:
        dat, newer, older = files[b]
        parts += [dat, newer, older]
    with open(os.path.join(out, name), "wb") as f:
        f.write(sep.join(parts))
earlier = b"earlier .OLD"
stages = {
    "before": lambda b: (old[b], new[b], earlier),
    "moved": lambda b: (b"", new[b], old[b]) if b == "NAME2" else (old[b], new[b], earlier),
    "one": lambda b: (new[b], b"", old[b]) if b == "NAME2" else (old[b], new[b], earlier),
    "done": lambda b: (new[b], b"", old[b]),
}
for name, stage in stages.items():
    write("stage_" + name, journal(), {b: stage(b) for b in bases})
write("torn", journal()[:40], {b: (old[b], new[b], earlier) for b in bases})
write("mismatch", journal(), {b: (old[b], old[b], earlier) for b in bases})
write("fresh", journal(False), {b: (b"", new[b], b"") for b in bases})
PY
