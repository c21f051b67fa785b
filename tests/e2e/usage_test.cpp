// SPDX-License-Identifier: GPL-3.0-or-later
// Wrong usage ends with status 2 and one short line that points to --help; --help and
// --version answer 0.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/program.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

class UsageError : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(UsageError, ExitsWithTwoAndOneLinePointingToHelp) {
    TempDir dir;
    std::vector<std::string> args = GetParam();
    for (std::string& a : args)
        if (a == "DIR") a = dir.path();
    ProgramResult r = runTolmir(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err.rfind("tolmir: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(" (tolmir --help shows the usage)\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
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

struct UnknownOption {
    std::vector<std::string> args;
    const char* option;  // the one the message names
};

void PrintTo(const UnknownOption& u, std::ostream* os) {
    for (std::size_t i = 0; i < u.args.size(); ++i) *os << (i ? " " : "") << u.args[i];
}

class UnknownOptions : public ::testing::TestWithParam<UnknownOption> {};

// Also where the interactive run would otherwise have taken the option for a word of its
// directory, and after a command that needs no directory.
TEST_P(UnknownOptions, AreAUsageErrorNamingTheOption) {
    TempDir dir;
    generateDatabase(dir.path(), {"--names", "5", "--individuals", "5", "--marriages", "2"});
    const DirectorySnapshot before = snapshot(dir.path());
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args)
        if (a == "DIR") a = dir.path();
    ProgramResult r = runTolmir(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err, std::string("tolmir: unknown option ") + GetParam().option +
                         " (tolmir --help shows the usage)\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnknownOptions,
                         ::testing::Values(UnknownOption{{"-v"}, "-v"}, UnknownOption{{"-V"}, "-V"},
                                           UnknownOption{{"--lst", "DIR"}, "--lst"},
                                           UnknownOption{{"--frobnicate"}, "--frobnicate"},
                                           UnknownOption{{"DIR", "-v"}, "-v"},
                                           UnknownOption{{"--rules", "first", "-x", "DIR"}, "-x"},
                                           UnknownOption{{"--version", "-V"}, "-V"},
                                           UnknownOption{{"--list", "-V", "--", "DIR"}, "-V"}));

// A directory whose name begins with "-" is given after "--".
TEST(DoubleDash, EndsTheOptions) {
    TempDir parent;
    const std::string odd = parent.path() + "/-odd";
    ASSERT_EQ(::mkdir(odd.c_str(), 0755), 0);
    generateDatabase(odd, {"--names", "5", "--individuals", "5", "--marriages", "2"});
    ProgramResult listed = runProgram(TOLMIR_BINARY, {"--list", "--", odd});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("1\t"), std::string::npos) << listed.out;
    ProgramResult checked =
        runShell("cd \"$1\" && \"$2\" --check -- -odd", {parent.path(), TOLMIR_BINARY});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    // The interactive run takes it as its directory, and without a terminal refuses as it
    // always does, not with a usage error.
    ProgramResult interactive =
        runShell("cd \"$1\" && \"$2\" -- -odd", {parent.path(), TOLMIR_BINARY});
    EXPECT_EQ(interactive.exitCode, 2) << interactive.err;
    EXPECT_EQ(interactive.err.find("unknown option"), std::string::npos) << interactive.err;
    EXPECT_NE(interactive.err.find("terminal"), std::string::npos) << interactive.err;
}

TEST(Help, DashHAndHelpShowTheOptions) {
    for (const char* flag : {"-h", "--help"}) {
        ProgramResult r = runTolmir({flag});
        EXPECT_EQ(r.exitCode, 0);
        for (const char* option :
             {"--list", "--apply", "--output", "--in-place", "--rules", "--check"})
            EXPECT_NE(r.out.find(option), std::string::npos) << flag << " lacks " << option;
    }
}

TEST(Help, EndsWithWhereToReportProblemsAndTheManualPage) {
    ProgramResult r = runTolmir({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    const std::string ending =
        "\nReport problems to <maintainers@users.noreply.c-seed-6650e190.example>.\n"
        "The manual page: man tolmir\n";
    ASSERT_GE(r.out.size(), ending.size());
    EXPECT_EQ(r.out.substr(r.out.size() - ending.size()), ending);
}

TEST(Version, IsInTheGnuFormWithTheLicence) {
    ProgramResult r = runTolmir({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "tolmir " TOLMIR_VERSION
                     "\n"
                     "Copyright (C) 2026-2027 the tolmir developers\n"
                     "License GPL-3.0-or-later: GNU GPL version 3 or later "
                     "<https://gnu.org/licenses/gpl.html>.\n"
                     "This is free software: you are free to change and redistribute it.\n"
                     "There is NO WARRANTY, to the extent permitted by law.\n");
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
