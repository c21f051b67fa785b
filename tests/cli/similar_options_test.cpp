// SPDX-License-Identifier: GPL-3.0-or-later
// The options of --similar and --edits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace tolmir::cli {
namespace {

TEST(SimilarOptions, CodeSuggestAndForce) {
    CliOptions o;
    ASSERT_TRUE(parseCliOptions({"--similar", "d"}, &o));
    EXPECT_EQ(o.command, Command::similar);
    EXPECT_EQ(o.code, phonetic::CodeKind::daitchMokotoff);
    EXPECT_TRUE(o.suggestPath.empty());
    ASSERT_TRUE(parseCliOptions({"--similar", "--code", "soundex", "--rules", "first", "--suggest",
                                 "s.txt", "--force", "d"},
                                &o));
    EXPECT_EQ(o.code, phonetic::CodeKind::soundex);
    EXPECT_TRUE(o.rules.capitalizeFirst);
    EXPECT_EQ(o.suggestPath, "s.txt");
    EXPECT_TRUE(o.force);
#if defined(_WIN32)
    EXPECT_EQ(o.directory, "d\\");
#else
    EXPECT_EQ(o.directory, "d/");
#endif
}

TEST(SimilarOptions, EditsTakesItsFileAndTheDirectoryAsGiven) {
    CliOptions o;
    ASSERT_TRUE(parseCliOptions({"--edits", "e.txt", "C:\\PAF"}, &o));
    EXPECT_EQ(o.command, Command::edits);
    EXPECT_EQ(o.editsPath, "e.txt");
    EXPECT_EQ(o.directory, "C:\\PAF");  // the interactive run reads it as it reads it
    ASSERT_TRUE(parseCliOptions({"--edits", "e.txt"}, &o));
    // --edits may leave the directory out, which --similar may not. The object still held C:\PAF
    // from the parse before, so an empty string here also shows that a parse clears an old
    // directory.
    EXPECT_EQ(o.directory, "");
    // The rules the rules menu starts with, and the encoding of EDITS.
    ASSERT_TRUE(parseCliOptions({"--edits", "e.txt", "--rules", "mc", "--encoding", "cp437"}, &o));
    EXPECT_TRUE(o.rules.capitalizeAfterMc);
    EXPECT_EQ(o.encoding, TextEncoding::cp437);
}

// Messages are matched by fragment, so the words around one may change but the fragment itself may
// not. An empty value and a missing one are refused in different words.
TEST(SimilarOptions, RefusalsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--similar", "--code", "metaphone", "d"}, "--code takes soundex or dm"},
        {{"--list", "--code", "dm", "d"}, "--code goes with --similar"},
        {{"--list", "--suggest", "s", "d"}, "--suggest goes with --similar"},
        {{"--similar", "--force", "d"}, "--force goes with --suggest"},
        {{"--similar", "--suggest", "", "d"}, "EDITS of --suggest is empty"},
        {{"--similar", "--apply", "e", "d"}, "--similar and --apply cannot be combined"},
        {{"--edits", "e", "--output", "o", "d"}, "--output goes with --apply"},
        {{"--check", "--encoding", "cp437", "d"}, "--encoding goes with --list, --apply"},
        {{"--edits", "", "d"}, "EDITS is empty"},
        {{"--edits"}, "--edits needs a value"},
        {{"--similar"}, "no DIRECTORY given"},
    };
    // An accepted command line ends the test at once, leaving later cases untried; a wrong message
    // is reported and the loop goes on.
    for (const Case& c : cases) {
        CliOptions o;
        Status s = parseCliOptions(c.args, &o);
        ASSERT_FALSE(s) << c.says;
        EXPECT_NE(s.message().find(c.says), std::string::npos) << s.message();
    }
}

}  // namespace
}  // namespace tolmir::cli
