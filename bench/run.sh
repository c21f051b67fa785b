#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds what is missing and runs the pipeline benchmark: tolmir --apply against the crash-safe
# copy (bench_floor), a plain copy and a synced copy of the same files,
# at the format's limit and with a million individuals.
#   bench/run.sh [--repeat N] [--work DIR] [--before [LABEL=]BINARY]... [--only a|b|rss10k|rss3m]
#                [--cores A[,B]...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLMIR_BENCH_BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tolmir tolmir-gen bench_pipeline bench_floor >/dev/null
# A figure on chosen cores means little if another process is held to one of them too:
# name any such process (kernel threads, which every core has, aside).
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
    [ "${args[i]}" = --cores ] || continue
    for status in /proc/[0-9]*/status; do
        pinned=$(awk '/^PPid:/ {ppid = $2} /^Cpus_allowed_list:/ {list = $2}
            END {if (ppid != 2 && ppid != "") print list}' "$status" 2>/dev/null) || continue
        [ -z "$pinned" ] && continue
        [ "$pinned" = "0-$(($(nproc --all) - 1))" ] && continue
        echo "bench: $(dirname "$status") is held to processors $pinned (--cores ${args[i + 1]})" >&2
    done
done
exec "$build/bench/bench_pipeline" "$@"
