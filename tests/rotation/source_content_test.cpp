// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/source_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "util/crc32.h"
#include "util/worker_thread.h"

namespace tolmir {
namespace {

// Files summed in parts on several threads, on one, and with no thread to be had, give the
// size and CRC-32 of each whole file; a missing one is missing, not a failure.
TEST(SourceContent, SumsEachFileWholeWhateverTheThreads) {
    testing::TempDir dir;
    const std::size_t part = 4 * 1024 * 1024;
    const std::vector<std::size_t> sizes = {0, 1, part - 1, part, part + 1, 2 * part + 12345};
    std::vector<std::string> paths;
    std::vector<FileFingerprint> expected;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::string bytes(sizes[i], '\0');
        for (std::size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = static_cast<char>((k + i) * 2654435761u >> 11);
        const std::string name = "F" + std::to_string(i);
        dir.write(name, bytes);
        paths.push_back(dir.file(name));
        expected.push_back({bytes.size(), crc32(0, bytes.data(), bytes.size())});
    }
    paths.push_back(dir.file("MISSING"));
    for (const unsigned threads : {1u, 3u, 16u}) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::to_string(threads) + " threads" + (refused ? ", none given" : ""));
            std::optional<RefusedThreads> none;
            if (refused) none.emplace();
            std::vector<std::optional<FileFingerprint>> sums;
            ASSERT_TRUE(sumFiles(systemFileSystem(), paths, threads, &sums));
            ASSERT_EQ(sums.size(), paths.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_TRUE(sums[i].has_value()) << i;
                EXPECT_EQ(*sums[i], expected[i]) << i;
            }
            EXPECT_FALSE(sums.back().has_value());

            SourceContent began(systemFileSystem(), paths);
            std::vector<std::optional<FileFingerprint>> beside;
            ASSERT_TRUE(began.sums(&beside));
            EXPECT_EQ(beside, sums);
        }
    }
}

}  // namespace
}  // namespace tolmir
