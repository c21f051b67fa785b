// SPDX-License-Identifier: GPL-3.0-or-later
// Replays every input kept for the fuzz targets, the seed corpus and the inputs that
// once broke a promise (regressions/<target>/), through the targets' own entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"

namespace tolmir::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replayFolder(const FuzzTarget& target, const fs::path& folder) {
    if (!fs::is_directory(folder)) return;
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
        if (!file.is_regular_file()) continue;
        std::vector<std::uint8_t> input = contentOf(file.path());
        EXPECT_EQ(target.entry(input.data(), input.size()), "") << file.path();
    }
}

TEST(FuzzRegression, EveryKeptInputKeepsEveryPromise) {
    const fs::path source = TOLMIR_SOURCE_DIR;
    for (const FuzzTarget& target : fuzzTargets()) {
        SCOPED_TRACE(target.name);
        replayFolder(target, source / "fuzz" / "corpus" / target.name);
        replayFolder(target, source / "tests" / "db" / "regressions" / target.name);
    }
}

TEST(FuzzRegression, EveryCorpusFolderBelongsToATarget) {
    std::vector<std::string> targets, folders;
    for (const FuzzTarget& target : fuzzTargets()) targets.push_back(target.name);
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(TOLMIR_SOURCE_DIR) / "fuzz" / "corpus"))
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    std::sort(targets.begin(), targets.end());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, targets);
}

TEST(FuzzRegression, EmptyAndTinyInputsKeepEveryPromise) {
    // Given inputs that end inside every header, then every target ends cleanly.
    using namespace std::string_view_literals;
    const std::string_view bytes = " 3.5  -1 0\0\xff@@NEXT@@x"sv;
    for (const FuzzTarget& target : fuzzTargets())
        for (std::size_t n = 0; n <= bytes.size(); ++n)
            EXPECT_EQ(target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), n), "")
                << target.name << " at " << n << " bytes";
}

}  // namespace
}  // namespace tolmir::testing
