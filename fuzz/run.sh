#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for a bounded time, starting from
# the seed corpus. Fails on the first finding. libFuzzer writes the input that broke a
# promise into the build folder, build-fuzz/findings/<target>/, which this script creates
# (libFuzzer does not); once the fault is fixed, the input is kept in the tree under
# tests/db/regressions/<target>/ (made then, with the first one kept), where the suite
# replays it (tests/db/fuzz_regression_test.cpp).
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]     (default 20 seconds, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-20}
shift || true
build=$root/build-fuzz
mapfile -t all < <(sed -n 's/^\([a-z_]*\) .*/\1/p' fuzz/targets.txt)
targets=("${@:-${all[@]}}")

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTOLMIR_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" "${targets[@]/#/fuzz_}"

for t in "${targets[@]}"; do
    work=$build/corpus/$t        # grows between runs; the seeds stay as committed
    findings=$build/findings/$t
    mkdir -p "$work" "$findings"
    echo "== fuzz_$t for ${seconds}s" >&2
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$work" "$root/fuzz/corpus/$t" 2>"$build/fuzz_$t.log"; then
        tail -n 60 "$build/fuzz_$t.log" >&2
        echo "fuzz_$t found a problem; the input is in $findings/" >&2
        echo "once it is fixed, keep it: mkdir -p tests/db/regressions/$t &&" \
            "cp $findings/* tests/db/regressions/$t/" >&2
        exit 1
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz_$t.log" >&2 || true
done
echo "every fuzz target ran clean" >&2
