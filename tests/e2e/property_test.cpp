// SPDX-License-Identifier: GPL-3.0-or-later
// Over generated databases of many sizes and seeds: what --apply writes is a sound
// database in which every record still names what it named, as the edits say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_model.h"
#include "output_checks.h"
#include "test_database.h"
#include "testing/program.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

struct Shape {
    int seed;
    int names, individuals, marriages, edits;
    std::vector<std::string> extra;  // further generator options
    std::string rules;               // --rules, empty for none
};

void PrintTo(const Shape& s, std::ostream* os) {
    *os << "seed " << s.seed << ", " << s.names << " names, " << s.individuals << " individuals, "
        << s.marriages << " marriages, " << s.edits << " edits";
}

class ApplyProperties : public ::testing::TestWithParam<Shape> {};

TEST_P(ApplyProperties, OutputIsSoundAndEveryRecordKeepsItsNames) {
    const Shape& s = GetParam();
    TempDir dir;
    std::string data = dir.makeDirectory("data"), out = dir.makeDirectory("out");
    std::string edits = dir.file("edits");
    std::vector<std::string> options = {"--seed",
                                        std::to_string(s.seed),
                                        "--names",
                                        std::to_string(s.names),
                                        "--individuals",
                                        std::to_string(s.individuals),
                                        "--marriages",
                                        std::to_string(s.marriages),
                                        "--prefix-list",
                                        "--dictionary",
                                        "--edits",
                                        edits,
                                        std::to_string(s.edits)};
    options.insert(options.end(), s.extra.begin(), s.extra.end());
    generateDatabase(data, options);
    DirectorySnapshot original = snapshot(data);

    std::vector<std::string> args = {"--apply", edits, "--output", out, data};
    if (!s.rules.empty()) args.insert(args.begin(), {"--rules", s.rules});
    ProgramResult run = runTolmir(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(snapshot(data), original) << "the data directory must only be read";

    ProgramResult check = runTolmir({"--check", out});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;

    TestDatabase before, after;
    std::string error;
    ASSERT_TRUE(readTestDatabase(data, &before, &error)) << error;
    ASSERT_TRUE(readTestDatabase(out, &after, &error)) << error;
    expectSoundTree(after);
    expectRecordsFollowModel(before, after, modelEdits(before, dir.read("edits")));
}

std::vector<Shape> shapes() {
    std::vector<Shape> all = {
        {1, 1, 0, 0, 0, {}, ""},
        {2, 1, 6, 2, 0, {}, "first"},
        {3, 2, 3, 1, 0, {}, ""},
        {4, 3, 10, 4, 1, {}, "mc"},
        {5, 8, 30, 10, 3, {"--zero-count"}, ""},
        {6, 40, 120, 40, 10, {"--lowercase-names"}, "first,mc,mac"},
        {7, 300, 900, 250, 60, {"--zero-count"}, "mac"},
        {8, 2000, 6000, 1800, 300, {}, "first"},
        {9, 5000, 4000, 1000, 400, {"--zero-count", "--lowercase-names"}, ""},
    };
    for (int seed = 20; seed < 28; ++seed)
        all.push_back(
            {seed, 15 + 37 * (seed - 20), 60 * (seed - 19), 20 * (seed - 19), 2 * (seed - 20),
             seed % 2 ? std::vector<std::string>{"--zero-count"} : std::vector<std::string>{},
             seed % 3 ? "first" : ""});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Generated, ApplyProperties, ::testing::ValuesIn(shapes()));

}  // namespace
}  // namespace tolmir::testing
