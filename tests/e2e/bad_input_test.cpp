// SPDX-License-Identifier: GPL-3.0-or-later
// Malformed databases and side files through the real program: each gets a clear answer
// (the exit status, a message that names the file) and changes nothing in the data
// directory or the output directory. Where an input is legitimately acceptable the row
// says why.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "testing/directory_snapshot.h"
#include "testing/program.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

namespace fs = std::filesystem;

enum class Run { list, check, applyOutput, applyInPlace };

// The files of one case: a tiny generated database in data/, an empty out/ and EDITS.
struct CaseFiles {
    std::string data, out, edits;

    std::string bytes(const std::string& name) const {
        std::ifstream in(data + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& path, const std::string& content) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    void put(const std::string& name, std::size_t offset, const std::string& content) const {
        std::string b = bytes(name);
        b.replace(offset, content.size(), content);
        write(data + name, b);
    }
    // Bytes 2 to 11 of the header: the record count as text.
    void setCount(const std::string& name, std::string text) const {
        text.resize(10, ' ');
        put(name, 1, text);
    }
    void cut(const std::string& name, std::size_t size) const {
        fs::resize_file(data + name, size);
    }
    void cutLastByte(const std::string& name) const { cut(name, bytes(name).size() - 1); }
    // Every name field (bytes 3 to 19 of each 21-byte record) filled with one byte.
    void fillNames(char byte) const {
        std::string b = bytes("NAME2.DAT");
        for (std::size_t at = 21; at + 21 <= b.size(); at += 21) b.replace(at + 2, 17, 17, byte);
        write(data + "NAME2.DAT", b);
    }
    void setLinks(const std::string& twoBytes) const {
        std::string b = bytes("NAME2.DAT");
        for (std::size_t at = 21; at + 21 <= b.size(); at += 21) {
            b.replace(at, 2, twoBytes);
            b.replace(at + 19, 2, twoBytes);
        }
        write(data + "NAME2.DAT", b);
    }
    void makeDirectory(const std::string& path) const {
        fs::remove(path);
        fs::create_directory(path);
    }
};

struct BadInput {
    const char* name;
    Run run;
    int status;
    const char* mentions;  // what the message must hold: the file; "" where none is due
    const char* why;
    void (*prepare)(const CaseFiles&);
};

const std::string longLine(10000, 'x');
std::string binaryBytes() {
    std::string b;
    for (int i = 0; i < 256; ++i) b += static_cast<char>(255 - i);
    return b + "\r\n" + b;
}

// clang-format off
const BadInput badInputs[] = {
    // NAME2.DAT
    {"NameFileEmpty", Run::list, 1, "NAME2.DAT", "too short for its header",
     [](const CaseFiles& s) { s.cut("NAME2.DAT", 0); }},
    {"NameHeaderCut", Run::list, 1, "NAME2.DAT", "too short for its header",
     [](const CaseFiles& s) { s.cut("NAME2.DAT", 10); }},
    {"NameFileOnlyHeader", Run::list, 1, "NAME2.DAT", "ends before the 8 names it counts",
     [](const CaseFiles& s) { s.cut("NAME2.DAT", 21); }},
    {"NameLastRecordCut", Run::applyOutput, 1, "NAME2.DAT", "ends before its last name",
     [](const CaseFiles& s) { s.cutLastByte("NAME2.DAT"); }},
    {"NameCountNegative", Run::list, 1, "NAME2.DAT", "a negative count",
     [](const CaseFiles& s) { s.setCount("NAME2.DAT", "-5"); }},
    {"NameCountHuge", Run::list, 1, "NAME2.DAT", "above 65,535: name numbers cannot reach it",
     [](const CaseFiles& s) { s.setCount("NAME2.DAT", "9999999999"); }},
    {"NameCount65536", Run::applyInPlace, 1, "NAME2.DAT", "one above what name numbers reach",
     [](const CaseFiles& s) { s.setCount("NAME2.DAT", "65536"); }},
    {"NameCountFractionUp", Run::list, 1, "NAME2.DAT", "8.5 rounds to 9; the file holds 8",
     [](const CaseFiles& s) { s.setCount("NAME2.DAT", "8.5"); }},
    {"NameCountFractionDown", Run::list, 0, "", "8.4 rounds to 8, what the file holds",
     [](const CaseFiles& s) { s.setCount("NAME2.DAT", "8.4"); }},
    {"NameCountText", Run::check, 1, "INDIV2.DAT", "no digit counts 0 names; records then name "
     "numbers above the count, which the check reports",
     [](const CaseFiles& s) { s.setCount("NAME2.DAT", "eight"); }},
    {"NameCountTextList", Run::list, 1, "NAME2.DAT counts no names", "a name count that is "
     "no number is 0, and the command line names the file rather than the failed sort",
     [](const CaseFiles& s) { s.setCount("NAME2.DAT", "eight"); }},
    {"NamesAllZeroBytes", Run::list, 0, "", "names are bytes: empty names are names",
     [](const CaseFiles& s) { s.fillNames('\0'); }},
    {"NamesAll255", Run::list, 0, "", "names are bytes: no character set is assumed",
     [](const CaseFiles& s) { s.fillNames('\xff'); }},
    {"LinksAnywhereList", Run::list, 0, "", "stored links are never used on reading",
     [](const CaseFiles& s) { s.setLinks("\xff\xff"); }},
    {"LinksAnywhereApply", Run::applyOutput, 0, "", "the rebuilt file gets fresh links",
     [](const CaseFiles& s) { s.setLinks("\xff\xff"); }},
    {"LinksAnywhereCheck", Run::check, 1, "NAME2.DAT", "the check reports links out of range",
     [](const CaseFiles& s) { s.setLinks("\xff\xff"); }},
    {"NameFileMissing", Run::list, 1, "NAME2.DAT", "a database needs its name file",
     [](const CaseFiles& s) { fs::remove(s.data + "NAME2.DAT"); }},
    {"NameFileIsDirectory", Run::applyOutput, 1, "NAME2.DAT", "a directory is no name file",
     [](const CaseFiles& s) { s.makeDirectory(s.data + "NAME2.DAT"); }},
    {"NameFileCutCheck", Run::check, 1, "NAME2.DAT", "the check reports a short name file",
     [](const CaseFiles& s) { s.cutLastByte("NAME2.DAT"); }},
    // INDIV2.DAT
    {"IndividualsMissing", Run::list, 1, "INDIV2.DAT", "a database needs its record files",
     [](const CaseFiles& s) { fs::remove(s.data + "INDIV2.DAT"); }},
    {"IndividualHeaderCut", Run::list, 1, "INDIV2.DAT", "too short for its header record",
     [](const CaseFiles& s) { s.cut("INDIV2.DAT", 50); }},
    {"IndividualLastRecordCut", Run::applyOutput, 1, "INDIV2.DAT", "shorter than its count",
     [](const CaseFiles& s) { s.cutLastByte("INDIV2.DAT"); }},
    {"IndividualCountNegative", Run::list, 1, "INDIV2.DAT", "a negative count",
     [](const CaseFiles& s) { s.setCount("INDIV2.DAT", "-1"); }},
    {"IndividualCountHuge", Run::applyInPlace, 1, "INDIV2.DAT", "far more than the file holds",
     [](const CaseFiles& s) { s.setCount("INDIV2.DAT", "2147483647"); }},
    {"IndividualCountFraction", Run::list, 1, "INDIV2.DAT", "10.5 rounds to 11; it holds 10",
     [](const CaseFiles& s) { s.setCount("INDIV2.DAT", "10.5"); }},
    {"IndividualCountText", Run::list, 1, "INDIV2.DAT holds 10 whole records beyond the 0",
     "no digit counts 0 records, and the records beyond the count would be lost",
     [](const CaseFiles& s) { s.setCount("INDIV2.DAT", "ten"); }},
    {"IndividualsIsDirectory", Run::list, 1, "INDIV2.DAT", "a directory is no record file",
     [](const CaseFiles& s) { s.makeDirectory(s.data + "INDIV2.DAT"); }},
    {"IndividualNamesAboveCount", Run::check, 1, "INDIV2.DAT", "a name field above the count",
     [](const CaseFiles& s) { s.put("INDIV2.DAT", 92, std::string("\xff\x00", 2)); }},
    // MARR2.DAT
    {"MarriagesMissing", Run::applyInPlace, 1, "MARR2.DAT", "a database needs its record files",
     [](const CaseFiles& s) { fs::remove(s.data + "MARR2.DAT"); }},
    {"MarriageHeaderCut", Run::list, 1, "MARR2.DAT", "too short for its header record",
     [](const CaseFiles& s) { s.cut("MARR2.DAT", 20); }},
    {"MarriageCountFraction", Run::applyOutput, 1, "MARR2.DAT", "4.5 rounds to 5; it holds 4",
     [](const CaseFiles& s) { s.setCount("MARR2.DAT", "4.5"); }},
    {"MarriagesIsDirectory", Run::check, 1, "MARR2.DAT", "a directory is no record file",
     [](const CaseFiles& s) { s.makeDirectory(s.data + "MARR2.DAT"); }},
    // TOLMIR.DCT and TOLMIR.PFX
    {"DictionaryLongLine", Run::list, 0, "", "a dictionary line is cut to 16 characters",
     [](const CaseFiles& s) { s.write(s.data + "TOLMIR.DCT", longLine + "\r\nSmith\r\n"); }},
    {"DictionaryBinary", Run::list, 0, "", "dictionary lines are bytes",
     [](const CaseFiles& s) { s.write(s.data + "TOLMIR.DCT", binaryBytes()); }},
    {"DictionaryIsDirectoryList", Run::list, 0, "", "a directory is taken as no dictionary",
     [](const CaseFiles& s) { s.makeDirectory(s.data + "TOLMIR.DCT"); }},
    {"DictionaryIsDirectoryApply", Run::applyInPlace, 1, "TOLMIR.DCT", "the case-only edits "
     "of EDITS cannot add their lines to it",
     [](const CaseFiles& s) { s.makeDirectory(s.data + "TOLMIR.DCT"); }},
    {"PrefixLongLine", Run::list, 0, "", "a prefix that long never matches a name's start",
     [](const CaseFiles& s) { s.write(s.data + "TOLMIR.PFX", longLine + "\r\nvan\r\n"); }},
    {"PrefixBinary", Run::applyOutput, 0, "", "prefix lines are bytes",
     [](const CaseFiles& s) { s.write(s.data + "TOLMIR.PFX", binaryBytes()); }},
    {"PrefixIsDirectory", Run::list, 0, "", "a directory is taken as no prefix list",
     [](const CaseFiles& s) { s.makeDirectory(s.data + "TOLMIR.PFX"); }},
    // EDITS and the directories of --apply
    {"EditsUnknownAction", Run::applyOutput, 1, "EDITS line 2", "only delete and edit exist",
     [](const CaseFiles& s) { s.write(s.edits, "# x\nrename\tDavis\tDavies\n"); }},
    {"EditsDeleteWithoutName", Run::applyOutput, 1, "EDITS line 1", "delete needs NAME",
     [](const CaseFiles& s) { s.write(s.edits, "delete\r\n"); }},
    {"EditsEditWithoutText", Run::applyInPlace, 1, "EDITS line 1", "edit needs NEW TEXT",
     [](const CaseFiles& s) { s.write(s.edits, "edit\tDavis\n"); }},
    {"EditsNameMatchesNothing", Run::applyOutput, 1, "EDITS line 1", "no such name in the list",
     [](const CaseFiles& s) { s.write(s.edits, "delete\tNobody\n"); }},
    {"EditsBinaryLine", Run::applyOutput, 1, "EDITS line 1", "not an action",
     [](const CaseFiles& s) { s.write(s.edits, binaryBytes()); }},
    {"EditsDeleteRoot", Run::applyInPlace, 1, "EDITS line 1", "the root name cannot be deleted",
     [](const CaseFiles& s) { s.write(s.edits, "delete\tNAME\n"); }},
    {"EditsMissing", Run::applyOutput, 1, "EDITS", "the actions must be there",
     [](const CaseFiles& s) { fs::remove(s.edits); }},
    {"EditsIsDirectory", Run::applyOutput, 1, "EDITS", "a directory holds no actions",
     [](const CaseFiles& s) { s.makeDirectory(s.edits); }},
    {"OutputMissing", Run::applyOutput, 1, "out", "--output must be an existing directory",
     [](const CaseFiles& s) { fs::remove_all(s.out); }},
    {"OutputNameFileIsDirectory", Run::applyOutput, 1, "NAME2", "the new name file has no place",
     [](const CaseFiles& s) { s.makeDirectory(s.out + "NAME2.DAT"); }},
    {"ChangeListIsDirectory", Run::applyInPlace, 1, "CHANGES.LST", "the change list has no place",
     [](const CaseFiles& s) { s.makeDirectory(s.data + "CHANGES.LST"); }},
    {"NameFileUnreadable", Run::list, 1, "NAME2.DAT", "permission denied (skipped under root)",
     [](const CaseFiles& s) { fs::permissions(s.data + "NAME2.DAT", fs::perms::none); }},
};
// clang-format on

void PrintTo(const BadInput& row, std::ostream* os) {
    *os << row.name;
}

std::vector<std::string> argumentsFor(Run run, const CaseFiles& s) {
    switch (run) {
        case Run::list:
            return {"--list", s.data};
        case Run::check:
            return {"--check", s.data};
        case Run::applyOutput:
            return {"--apply", s.edits, "--output", s.out, s.data};
        case Run::applyInPlace:
            return {"--apply", s.edits, "--in-place", s.data};
    }
    return {};
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, GetsAClearAnswerAndChangesNothing) {
    const BadInput& c = GetParam();
    if (std::string(c.name) == "NameFileUnreadable" && ::geteuid() == 0)
        GTEST_SKIP() << "running as root: file permissions do not stop reading";
    TempDir dir;
    CaseFiles s{dir.makeDirectory("data"), dir.makeDirectory("out"), dir.file("EDITS")};
    ProgramResult gen =
        runProgram(TOLMIR_GEN_BINARY,
                   {"--seed", "1", "--names", "8", "--individuals", "10", "--marriages", "4",
                    "--prefix-list", "3", "--dictionary", "3", "--edits", s.edits, "2", s.data});
    ASSERT_EQ(gen.exitCode, 0) << gen.err;
    c.prepare(s);
    const auto dataBefore = snapshotDirectory(s.data), outBefore = snapshotDirectory(s.out);

    ProgramResult run = runProgram(TOLMIR_BINARY, argumentsFor(c.run, s));

    // Then: the status the row promises, the file named, nothing changed.
    EXPECT_EQ(run.exitCode, c.status) << c.why << "\nstdout:\n"
                                      << run.out << "stderr:\n"
                                      << run.err;
    std::string said = c.run == Run::check ? run.out + run.err : run.err;
    EXPECT_NE(said.find(c.mentions), std::string::npos)
        << "the answer does not name " << c.mentions << ":\n"
        << said;
    EXPECT_EQ(snapshotDirectory(s.data), dataBefore) << "the data directory changed";
    if (c.status == 1) {
        EXPECT_EQ(snapshotDirectory(s.out), outBefore) << "the output directory changed";
        if (c.run == Run::list) {
            EXPECT_EQ(run.out, "") << "a failed --list wrote a list";
        }
    } else if (c.run == Run::applyOutput) {
        ProgramResult check = runProgram(TOLMIR_BINARY, {"--check", s.out});
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    }
}

// A database that fails in the first half of the run (loading, counting, sorting) gives
// --list and --apply the same answer, word for word: both run the same phases.
TEST(BadInputSameAnswer, ListAndApplyAnswerTheSameWhereTheLoadFails) {
    for (const BadInput& c : badInputs) {
        const std::string mentions = c.mentions;
        const bool inTheLoad =
            mentions.find(".DAT") != std::string::npos || mentions == "Array bounds error.";
        if (c.status != 1 || c.run == Run::check || !inTheLoad ||
            std::string(c.name) == "NameFileUnreadable")
            continue;  // not a failure of the first half of the run
        SCOPED_TRACE(c.name);
        std::string answers[2];
        for (testing::Run run : {testing::Run::list, testing::Run::applyOutput}) {
            TempDir dir;
            CaseFiles s{dir.makeDirectory("data"), dir.makeDirectory("out"), dir.file("EDITS")};
            ProgramResult gen = runProgram(
                TOLMIR_GEN_BINARY,
                {"--seed", "1", "--names", "8", "--individuals", "10", "--marriages", "4",
                 "--prefix-list", "3", "--dictionary", "3", "--edits", s.edits, "2", s.data});
            ASSERT_EQ(gen.exitCode, 0) << gen.err;
            c.prepare(s);
            ProgramResult ran = runProgram(TOLMIR_BINARY, argumentsFor(run, s));
            EXPECT_EQ(ran.exitCode, 1) << ran.err;
            // The paths differ between the two directories; the rest must not.
            std::string said = ran.err;
            for (std::size_t at; (at = said.find(dir.path())) != std::string::npos;)
                said.replace(at, dir.path().size(), "DIR/");
            answers[run == testing::Run::list ? 0 : 1] = said;
        }
        EXPECT_EQ(answers[0], answers[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(badInputs),
                         [](const ::testing::TestParamInfo<BadInput>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace tolmir::testing
