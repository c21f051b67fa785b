// SPDX-License-Identifier: GPL-3.0-or-later
// One libFuzzer target: TOLMIR_FUZZ_ENTRY names the entry of fuzz/targets.h
// that it drives. A broken promise aborts, so that libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem = tolmir::testing::TOLMIR_FUZZ_ENTRY(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "broken promise: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
