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
exec "$build/bench/bench_pipeline" "$@"
