// Wrong usage ends with status 2 and a usage line; --help and --version answer 0.

#include <gtest/gtest.h>

#include "testing/program.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

class UsageError : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(UsageError, ExitsWithTwoAndAUsageLine) {
    TempDir dir;
    std::vector<std::string> args = GetParam();
    for (std::string& a : args)
        if (a == "DIR") a = dir.path();
    ProgramResult r = runTolmir(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("usage: tolmir"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(dir.names().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UsageError,
                         ::testing::Values(std::vector<std::string>{"--list"},
                                           std::vector<std::string>{"--bogus", "DIR"},
                                           std::vector<std::string>{"--list", "--check", "DIR"},
                                           std::vector<std::string>{"--apply", "e", "DIR"},
                                           std::vector<std::string>{"--apply", "e", "--in-place",
                                                                    "--output", "DIR", "DIR"},
                                           std::vector<std::string>{"--list", "--rules", "capitals",
                                                                    "DIR"},
                                           std::vector<std::string>{"--check", "DIR", "DIR"}));

TEST(Help, DashHAndHelpShowTheOptions) {
    for (const char* flag : {"-h", "--help"}) {
        ProgramResult r = runTolmir({flag});
        EXPECT_EQ(r.exitCode, 0);
        for (const char* option :
             {"--list", "--apply", "--output", "--in-place", "--rules", "--check"})
            EXPECT_NE(r.out.find(option), std::string::npos) << flag << " lacks " << option;
    }
}

TEST(Version, NamesTheProgram) {
    ProgramResult r = runTolmir({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("tolmir ", 0), 0u) << r.out;
}

TEST(InteractiveRun, WithoutATerminalRefusesAndPointsToHelp) {
    // Given: standard input and output are not terminals (the runner uses files).
    TempDir dir;
    ProgramResult r = runTolmir({dir.path()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace tolmir::testing
