// SPDX-License-Identifier: GPL-3.0-or-later
// Names beyond ASCII at the command line: listed as UTF-8 or, with --encoding cp437, as
// the database holds them; EDITS read as UTF-8 or code page 437; the accents rule.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated_database.h"
#include "listed_names.h"
#include "tmux_pane.h"

namespace tolmir::testing {
namespace {

// Names 2 to 12 of the database, in code page 437 as an old database typed them, with
// the spelling the list shows: without rules, with --rules accents.
struct Respelled {
    const char* stored;
    const char* plain;
    const char* accents;
};
const Respelled respelledNames[] = {
    {"M\x9aLLER", "MÜller", "Müller"},
    {"B\x8e"
     "CKER",
     "BÄcker", "Bäcker"},
    {"\x8fSTR\x99M", "ÅstrÖm", "Åström"},
    {"ACU\xa5"
     "A",
     "AcuÑa", "Acuña"},
    {"\x80"
     "ELIK",
     "Çelik", "Çelik"},
    {"\x99ZT\x9aRK", "ÖztÜrk", "Öztürk"},
    {"GARC\xa1"
     "A",
     "García", "García"},
    {"Mueller", "Mueller", "Mueller"},
    {"SMITH", "Smith", "Smith"},
    {"JONES", "Jones", "Jones"},
    {"\x94"
     "berg",
     "öberg", "öberg"},
};

class EncodingTest : public GeneratedDatabase {
  protected:
    void SetUp() override {
        generate({"--seed", "4", "--names", "12", "--individuals", "120", "--marriages", "30"});
        // Name 1 is the root; every other name is used, so the rebuild keeps them all.
        std::string names = dir.read("data/NAME2.DAT");
        ASSERT_EQ(names.size(), 13u * nameSize);
        for (std::size_t i = 0; i < std::size(respelledNames); ++i) {
            std::string field = respelledNames[i].stored;
            field.resize(17, '\0');
            names.replace((i + 2) * nameSize + 2, 17, field);
        }
        dir.write("data/NAME2.DAT", names);
    }

    std::vector<std::string> listedNames(std::vector<std::string> args, const std::string& from) {
        args.insert(args.begin(), "--list");
        args.push_back(from);
        ProgramResult r = runTolmir(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> names;
        for (const ListLine& line : parseList(r.out)) names.push_back(line.name);
        return names;
    }

    static bool holds(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(EncodingTest, ListIsUtf8ByDefaultAndTheStoredBytesWithCp437) {
    const std::vector<std::string> utf8 = listedNames({}, data);
    const std::vector<std::string> accents = listedNames({"--rules", "accents"}, data);
    const std::vector<std::string> cp437 = listedNames({"--encoding", "cp437"}, data);
    ASSERT_EQ(utf8.size(), 12u);
    for (const Respelled& name : respelledNames) {
        EXPECT_TRUE(holds(utf8, name.plain)) << name.plain;
        EXPECT_TRUE(holds(accents, name.accents)) << name.accents;
    }
    // What the rules made of the stored bytes, passed as they are.
    EXPECT_TRUE(holds(cp437, "M\x9aller"));
    EXPECT_TRUE(holds(cp437, "\x8fstr\x99m"));
    EXPECT_TRUE(holds(cp437,
                      "Garc\xa1"
                      "a"));
}

TEST_F(EncodingTest, Utf8EditsWithAByteOrderMarkStoreCodePage437) {
    writeEdits(
        "\xEF\xBB\xBF"
        "edit\tMueller\tMüller\r\n"
        "edit\tGARCíA\tGarcía\r\n");
    ProgramResult r = runTolmir({"--apply", edits, "--output", out, data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string names = dir.read("out/NAME2.DAT");
    EXPECT_NE(names.find(std::string("M\x81ller") + '\0'), std::string::npos);
    EXPECT_EQ(names.find('\xC3'), std::string::npos) << "UTF-8 bytes in the name file";
    // A case-only edit goes to the dictionary, which stays code page 437.
    EXPECT_EQ(dir.read("out/TOLMIR.DCT"),
              "Garc\xa1"
              "a\r\n");
    const std::vector<std::string> listed = listedNames({}, out);
    EXPECT_TRUE(holds(listed, "Müller"));
    EXPECT_FALSE(holds(listed, "Mueller"));
    EXPECT_TRUE(holds(listed, "García"));
}

TEST_F(EncodingTest, Cp437EditsWithEncodingCp437) {
    writeEdits(
        "edit\tMueller\tM\x81ller\n"
        "delete\t\x8fSTR\x99M\n");
    ProgramResult utf8 = runTolmir({"--apply", edits, "--output", out, data});
    EXPECT_EQ(utf8.exitCode, 1);
    EXPECT_NE(utf8.err.find(edits + " line 1: byte 0x81 at byte 15 of the line is not UTF-8"),
              std::string::npos)
        << utf8.err;
    ProgramResult r = runTolmir({"--apply", edits, "--output", out, "--encoding", "cp437", data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> listed = listedNames({"--encoding", "cp437"}, out);
    EXPECT_TRUE(holds(listed, "M\x81ller"));
    EXPECT_FALSE(holds(listed, "\x8fstr\x99m"));
    EXPECT_EQ(listed.size(), 11u);
}

// A character the code page lacks, or bytes that are no UTF-8: the run stops on that line,
// naming it, and nothing is written anywhere.
TEST_F(EncodingTest, TextTheNamesCannotHoldStopsTheRunWithNothingWritten) {
    const struct {
        const char* edits;
        const char* message;
    } cases[] = {
        {"edit\tMueller\tMüller\nedit\tJones\tJonesŁ\n",
         " line 2: the character Ł (U+0141) at byte 17 of the line is not in code page 437"},
        {"delete\tSmith\nedit\tJones\tJ\xF6nes\n",
         " line 2: byte 0xF6 at byte 13 of the line is not UTF-8"},
        {"delete\tSmith\r\ndelete\tJones\xE2\x82\r\n",
         " line 2: bytes 0xE2 0x82 at byte 13 of the line are not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edits);
        writeEdits(c.edits);
        const DirectorySnapshot before = snapshot(data);
        ProgramResult r = runTolmir({"--apply", edits, "--in-place", data});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(edits + c.message), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(data), before);
    }
}

// With accents, MÜLLER is Müller, a dictionary line müller finds it, and an EDITS line
// finds it by any case of its letters; without accents none of that holds.
TEST_F(EncodingTest, AccentsRuleFoldsTheDictionaryAndTheEditsLookup) {
    dir.write("data/TOLMIR.DCT",
              "m\x81ller\r\n\x99"
              "berg\r\n");
    std::vector<std::string> plain = listedNames({}, data);
    EXPECT_TRUE(holds(plain, "MÜller"));
    EXPECT_TRUE(holds(plain, "öberg"));
    std::vector<std::string> accents = listedNames({"--rules", "accents"}, data);
    EXPECT_TRUE(holds(accents, "müller"));
    EXPECT_TRUE(holds(accents, "Öberg"));

    writeEdits("delete\tmüller\nedit\tçelik\tÇELIK\n");
    ProgramResult without = runTolmir({"--apply", edits, "--output", out, data});
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_NE(without.err.find("line 1: delete müller: no name in the list equals \"müller\""),
              std::string::npos)
        << without.err;
    ProgramResult with = runTolmir({"--apply", edits, "--output", out, "--rules", "accents", data});
    ASSERT_EQ(with.exitCode, 0) << with.err;
    std::vector<std::string> listed = listedNames({"--rules", "accents"}, out);
    EXPECT_FALSE(holds(listed, "müller"));
    EXPECT_TRUE(holds(listed, "ÇELIK"));
    // The output directory's own dictionary, in code page 437.
    EXPECT_EQ(dir.read("out/TOLMIR.DCT"),
              "\x80"
              "ELIK\r\n");
}

// `tolmir --rules R DIRECTORY` starts the rules dialogue with R's toggles, says that the
// accents rule is on, and the run spells the names so.
TEST_F(EncodingTest, InteractiveRunStartsWithTheRulesOfTheCommandLine) {
    TmuxPane pane(std::string(TOLMIR_BINARY) + " --rules mc,accents " + data);
    ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP")) << pane.capture();
    pane.send("F1");
    ASSERT_TRUE(pane.waitFor("Accented letters follow the same rules")) << pane.capture();
    const std::string rules = pane.capture();
    EXPECT_NE(rules.find("First letter case remains as is"), std::string::npos) << rules;
    EXPECT_NE(rules.find("The letter following Mc is capitalized"), std::string::npos) << rules;
    EXPECT_NE(rules.find("The letter following Mac is NOT capitalized"), std::string::npos);
    EXPECT_NE(rules.find("1.  Always capitialize the first letter"), std::string::npos);
    EXPECT_NE(rules.find("0.  Proceed"), std::string::npos);
    pane.send("-l 0");
    ASSERT_TRUE(pane.waitFor("Delete Name")) << pane.capture();
    const std::string editor = pane.capture();
    EXPECT_NE(editor.find("Müller"), std::string::npos) << editor;
    EXPECT_NE(editor.find("Öztürk"), std::string::npos) << editor;
    pane.send("Escape");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    EXPECT_NE(dir.read("data/NAME2.DAT").find(std::string("M\x81ller") + '\0'), std::string::npos);
}

}  // namespace
}  // namespace tolmir::testing
