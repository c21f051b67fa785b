// SPDX-License-Identifier: GPL-3.0-or-later
// bench_content_check DATA [ROUNDS]: the time the content check of the source files costs
// on DATA's NAME2.DAT, INDIV2.DAT and MARR2.DAT, read from the page cache as a run finds
// them: the sums as the run begins (two threads, beside the run) and once more before the
// commit (up to eight threads, which the run waits for). Medians of ROUNDS (default 15).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "rotation/source_content.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_content_check DATA/ [ROUNDS]\n");
        return 2;
    }
    const std::string data = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    const std::vector<std::string> paths = {data + "NAME2.DAT", data + "INDIV2.DAT",
                                            data + "MARR2.DAT"};
    tolmir::FileSystem& fs = tolmir::systemFileSystem();
    const unsigned final = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::uint64_t bytes = 0;
    for (const unsigned threads : {1u, 2u, final}) {
        std::vector<double> times;
        for (int r = 0; r < rounds + 1; ++r) {
            std::vector<std::optional<tolmir::FileFingerprint>> sums;
            const auto start = std::chrono::steady_clock::now();
            tolmir::Status s = tolmir::sumFiles(fs, paths, threads, &sums);
            const auto end = std::chrono::steady_clock::now();
            if (!s) {
                std::fprintf(stderr, "%s\n", s.message().c_str());
                return 1;
            }
            bytes = 0;
            for (const auto& sum : sums) bytes += sum ? sum->size : 0;
            if (r > 0)  // the first round brings the files into the page cache
                times.push_back(std::chrono::duration<double>(end - start).count() * 1000);
        }
        std::sort(times.begin(), times.end());
        std::printf("%2u threads  %8.2f ms  (%.2f to %.2f)  %.1f MB\n", threads,
                    times[times.size() / 2], times.front(), times.back(),
                    static_cast<double>(bytes) / 1e6);
    }
    return 0;
}
