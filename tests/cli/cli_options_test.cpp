// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolmir::cli {
namespace {

using Args = std::vector<std::string>;

TEST(SelectsCommandLine, AnyOptionBeforeADoubleDashSelectsIt) {
    EXPECT_TRUE(selectsCommandLine({"--list", "d"}));
    EXPECT_TRUE(selectsCommandLine({"d", "--check"}));
    EXPECT_TRUE(selectsCommandLine({"-h"}));
    EXPECT_FALSE(selectsCommandLine({}));
    EXPECT_FALSE(selectsCommandLine({"/data/paf"}));
    EXPECT_FALSE(selectsCommandLine({"-"}));
    // An unknown option is the command line's to refuse, not a word of the directory.
    EXPECT_TRUE(selectsCommandLine({"C:\\PAF", "-x"}));
    EXPECT_TRUE(selectsCommandLine({"-v"}));
    // After "--" nothing is an option.
    EXPECT_FALSE(selectsCommandLine({"--", "-odd"}));
    EXPECT_FALSE(selectsCommandLine({"--rules", "mc", "--", "--list"}));
    EXPECT_TRUE(selectsCommandLine({"--list", "--", "-odd"}));
    // --rules with its value belongs to the interactive run as well.
    EXPECT_FALSE(selectsCommandLine({"--rules", "first", "d"}));
    EXPECT_FALSE(selectsCommandLine({"d", "--rules", "mc,accents"}));
    EXPECT_TRUE(selectsCommandLine({"--rules", "mc", "--list", "d"}));
    EXPECT_TRUE(selectsCommandLine({"--rules", "--list", "d"}));
    EXPECT_TRUE(selectsCommandLine({"d", "--rules"}));
}

TEST(ParseInteractiveOptions, RulesAndTheWordsOfTheDirectory) {
    SpellingRules rules;
    std::vector<std::string> words;
    ASSERT_TRUE(parseInteractiveOptions({"my", "--rules", "mc,accents", "data"}, &rules, &words));
    EXPECT_TRUE(rules.capitalizeAfterMc && rules.accents);
    EXPECT_FALSE(rules.capitalizeFirst || rules.capitalizeAfterMac);
    EXPECT_EQ(words, (Args{"my", "data"}));
    ASSERT_TRUE(parseInteractiveOptions({}, &rules, &words));
    EXPECT_FALSE(rules.capitalizeAfterMc || rules.accents);
    EXPECT_TRUE(words.empty());

    Status s = parseInteractiveOptions({"--rules", "mc,umlauts", "d"}, &rules, &words);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("\"umlauts\""), std::string::npos) << s.message();
    s = parseInteractiveOptions({"--rules", "mc", "--rules", "mac"}, &rules, &words);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("twice"), std::string::npos) << s.message();
}

TEST(ParseInteractiveOptions, AfterADoubleDashEveryArgumentIsAWordOfTheDirectory) {
    SpellingRules rules;
    std::vector<std::string> words;
    ASSERT_TRUE(
        parseInteractiveOptions({"--rules", "mc", "--", "-odd", "--rules", "--"}, &rules, &words));
    EXPECT_TRUE(rules.capitalizeAfterMc);
    EXPECT_EQ(words, (Args{"-odd", "--rules", "--"}));
}

TEST(ParseCliOptions, AfterADoubleDashTheDirectoryMayBeginWithADash) {
    CliOptions o;
    ASSERT_TRUE(parseCliOptions({"--list", "--", "-odd"}, &o));
    EXPECT_EQ(o.command, Command::list);
#if defined(_WIN32)
    EXPECT_EQ(o.directory, "-odd\\");  // the separator Windows users type
#else
    EXPECT_EQ(o.directory, "-odd/");
#endif
    Status s = parseCliOptions({"--check", "--", "-a", "-b"}, &o);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("more than one DIRECTORY given: -a and -b"), std::string::npos)
        << s.message();
}

TEST(ParseCliOptions, ListWithRules) {
    CliOptions o;
    ASSERT_TRUE(parseCliOptions({"--list", "--rules", "mac,first", "data\\paf"}, &o));
    EXPECT_EQ(o.command, Command::list);
    EXPECT_TRUE(o.rules.capitalizeFirst);
    EXPECT_FALSE(o.rules.capitalizeAfterMc);
    EXPECT_TRUE(o.rules.capitalizeAfterMac);
#if defined(_WIN32)
    EXPECT_EQ(o.directory, "data\\paf\\");  // as typed, for the messages
#else
    EXPECT_EQ(o.directory, "data/paf/");
#endif
}

// --list after --restore (or before it) lists the backups; --generation goes with
// --restore alone and takes a generation's number.
TEST(ParseCliOptions, RestoreListAndGeneration) {
    CliOptions o;
    for (const Args& args : {Args{"--restore", "--list", "d"}, Args{"--list", "--restore", "d"}}) {
        ASSERT_TRUE(parseCliOptions(args, &o));
        EXPECT_EQ(o.command, Command::restore);
        EXPECT_TRUE(o.restoreList);
        EXPECT_EQ(o.restoreGeneration, 0);
    }
    ASSERT_TRUE(parseCliOptions({"d", "--generation", "007", "--restore"}, &o));
    EXPECT_EQ(o.command, Command::restore);
    EXPECT_FALSE(o.restoreList);
    EXPECT_EQ(o.restoreGeneration, 7);
    ASSERT_TRUE(parseCliOptions({"--restore", "d"}, &o));
    EXPECT_FALSE(o.restoreList);
    EXPECT_EQ(o.restoreGeneration, 0);

    const struct {
        Args args;
        const char* said;
    } refused[] = {
        {{"--restore", "--generation", "0", "d"}, "--generation takes the number"},
        {{"--restore", "--generation", "1000", "d"}, "--generation takes the number"},
        {{"--restore", "--generation", "-3", "d"}, "not \"-3\""},
        {{"--restore", "--generation", "x", "d"}, "not \"x\""},
        {{"--restore", "--generation", "1", "--generation", "2", "d"}, "--generation given twice"},
        {{"--restore", "--list", "--generation", "2", "d"}, "cannot be combined"},
        {{"--restore", "--list", "--list", "d"}, "--list given twice"},
        {{"--check", "--generation", "2", "d"}, "--generation goes with --restore"},
        {{"--list", "--check", "d"}, "cannot be combined"},
    };
    for (const auto& c : refused) {
        Status s = parseCliOptions(c.args, &o);
        ASSERT_FALSE(s) << c.args.back();
        EXPECT_NE(s.message().find(c.said), std::string::npos) << s.message();
    }
}

TEST(ParseCliOptions, ApplyOutputAndInPlace) {
    CliOptions o;
    ASSERT_TRUE(parseCliOptions({"/d", "--apply", "e.txt", "--output", "/o"}, &o));
    EXPECT_EQ(o.command, Command::apply);
    EXPECT_EQ(o.editsPath, "e.txt");
    EXPECT_EQ(o.outputDir, "/o/");
    EXPECT_FALSE(o.inPlace);
    EXPECT_EQ(o.directory, "/d/");

    ASSERT_TRUE(parseCliOptions({"--apply", "e.txt", "--in-place", "/d/"}, &o));
    EXPECT_TRUE(o.inPlace);
    EXPECT_EQ(o.outputDir, "");
    EXPECT_EQ(o.directory, "/d/");
}

TEST(ParseCliOptions, HelpWinsAndVersionStandsAlone) {
    CliOptions o;
    ASSERT_TRUE(parseCliOptions({"--list", "-h"}, &o));
    EXPECT_EQ(o.command, Command::help);
    ASSERT_TRUE(parseCliOptions({"--version"}, &o));
    EXPECT_EQ(o.command, Command::version);
}

TEST(ParseCliOptions, WithoutRulesAllAreOffAndTextIsUtf8) {
    CliOptions o;
    ASSERT_TRUE(parseCliOptions({"--list", "d"}, &o));
    EXPECT_FALSE(o.rules.capitalizeFirst || o.rules.capitalizeAfterMc ||
                 o.rules.capitalizeAfterMac || o.rules.accents);
    EXPECT_EQ(o.encoding, TextEncoding::utf8);
}

TEST(ParseCliOptions, AccentsRuleAndEncoding) {
    CliOptions o;
    ASSERT_TRUE(parseCliOptions({"--list", "--rules", "accents", "--encoding", "cp437", "d"}, &o));
    EXPECT_TRUE(o.rules.accents);
    EXPECT_FALSE(o.rules.capitalizeFirst);
    EXPECT_EQ(o.encoding, TextEncoding::cp437);
    ASSERT_TRUE(parseCliOptions({"--apply", "e", "--in-place", "--encoding", "utf-8", "d"}, &o));
    EXPECT_EQ(o.encoding, TextEncoding::utf8);
}

struct BadUsage {
    Args args;
    const char* expected;  // part of the message
};

class ParseCliOptionsRefuses : public ::testing::TestWithParam<BadUsage> {};

TEST_P(ParseCliOptionsRefuses, WithAMessage) {
    CliOptions o;
    Status s = parseCliOptions(GetParam().args, &o);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.code(), Status::Code::invalid);
    EXPECT_NE(s.message().find(GetParam().expected), std::string::npos) << s.message();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCliOptionsRefuses,
    ::testing::Values(
        BadUsage{{"--rules", "first", "d"}, "no command"}, BadUsage{{"--list"}, "no DIRECTORY"},
        BadUsage{{"--list", "a", "b"}, "more than one DIRECTORY"},
        BadUsage{{"--list", "--check", "d"}, "cannot be combined"},
        BadUsage{{"--list", "--frobnicate", "d"}, "unknown option --frobnicate"},
        BadUsage{{"--list", "-x", "d"}, "unknown option -x"},
        BadUsage{{"--list", "d", "--rules"}, "--rules needs a value"},
        BadUsage{{"--list", "--rules", "first,mic", "d"}, "\"mic\""},
        BadUsage{{"--list", "--rules", "first,", "d"}, "\"\""},
        BadUsage{{"--list", "--rules", "mc", "--rules", "mac", "d"}, "twice"},
        BadUsage{{"--check", "--rules", "mc", "d"}, "--rules goes with"},
        BadUsage{{"--restore"}, "no DIRECTORY"},
        BadUsage{{"--restore", "--check", "d"}, "cannot be combined"},
        BadUsage{{"--restore", "--in-place", "d"}, "--in-place goes with --apply"},
        BadUsage{{"--restore", "--rules", "mc", "d"}, "--rules goes with"},
        BadUsage{{"--list", "--in-place", "d"}, "--in-place goes with --apply"},
        BadUsage{{"--list", "--output", "o", "d"}, "--output goes with --apply"},
        BadUsage{{"--apply", "e", "d"}, "needs --output OUTDIR or --in-place"},
        BadUsage{{"--apply", "e", "--output", "o", "--in-place", "d"}, "cannot be combined"},
        BadUsage{{"--apply", "--output", "o", "d"}, "--apply needs a value"},
        BadUsage{{"--apply", "", "--in-place", "d"}, "EDITS is empty"},
        BadUsage{{"--list", ""}, "DIRECTORY is empty"},
        BadUsage{{"--version", "d"}, "takes no DIRECTORY"},
        BadUsage{{"--list", "--encoding", "koi8-r", "d"}, "utf-8, windows-1252 or cp437"},
        BadUsage{{"--list", "--encoding", "windows-1252", "d"}, "reads EDITS"},
        BadUsage{{"--similar", "--encoding", "latin-1", "d"}, "reads EDITS"},
        BadUsage{{"--list", "d", "--encoding"}, "--encoding needs a value"},
        BadUsage{{"--check", "--encoding", "cp437", "d"}, "--encoding goes with"},
        BadUsage{{"--list", "--encoding", "cp437", "--encoding", "cp437", "d"}, "twice"}));

// On POSIX the PC's "\" becomes "/"; on Windows the path stays as typed.
TEST(DirectoryPath, APathAsGivenEndsInASeparator) {
#if defined(_WIN32)
    EXPECT_EQ(directoryPath("C:\\PAF\\DATA"), "C:\\PAF\\DATA\\");
    EXPECT_EQ(directoryPath("rel"), "rel\\");
#else
    EXPECT_EQ(directoryPath("C:\\PAF\\DATA"), "C:/PAF/DATA/");
    EXPECT_EQ(directoryPath("rel"), "rel/");
#endif
    EXPECT_EQ(directoryPath("/data/"), "/data/");
}

}  // namespace
}  // namespace tolmir::cli
