// SPDX-License-Identifier: GPL-3.0-or-later
// --similar, --suggest and --edits of the real program, on a generated database with
// planted groups of names that sound alike: the groups are found, the proposed merges give
// the same files as the same edits typed in the name list editor, and --edits puts them
// on the screens for review.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "generated_database.h"
#include "listed_names.h"
#include "tmux_pane.h"
#include "util/letter_case.h"

namespace tolmir::testing {
namespace {

// Splits on tabs. An empty field between two tabs is kept, but a tab at the end adds no empty last
// field, and an empty line gives an empty vector, so callers check the size before they index.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
}

// A final newline does not add an empty last line, while blank lines inside the text are kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// Bytes above 127 are rejected whether char is signed or not: 0x81 is either -127, below 32, or
// 129, above 127. A tab fails too, so a name that passes cannot split an edit line.
bool plainAscii(const std::string& text) {
    for (char c : text)
        if (c < 32 || c >= 127) return false;
    return true;
}

// Polls the pane until it no longer shows `text`; false after about 10 seconds.
bool waitUntilGone(TmuxPane& pane, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
        if (pane.capture().find(text) == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// One proposed merge: the name to replace and the name that takes its place. A position of 0 means
// the variant has not been found in the list, so real positions are taken to start at 1.
struct Merge {
    std::string variant, survivor;
    long position = 0;  // the variant's list position
    long count = 0;
    // The action line in the form EDITS takes it, newline included. With "# " in front it is the
    // line as --suggest writes it, and the review test relies on that match.
    std::string line() const { return "edit\t" + variant + "\t" + survivor + "\n"; }
};

// The fixture keeps three views of one generated database: the planted groups as the generator
// reports them, the list as --list prints it, and a snapshot of the untouched files.
// generatePlanted() fills them and has to run before the other helpers, since typableMerges()
// reads both groups and listed.
class SimilarE2E : public GeneratedDatabase {
  protected:
    // The seed is fixed, so a given number of names asks for the same database on every run; only
    // that number differs between the tests. The snapshot is taken before a test runs its own
    // commands, so a later comparison with it covers what those commands wrote.
    void generatePlanted(int names) {
        planted = dir.file("planted");
        generate({"--seed", "7", "--names", std::to_string(names), "--individuals", "600",
                  "--marriages", "150", "--plant-variants", planted});
        ProgramResult list = runTolmir({"--list", data});
        ASSERT_EQ(list.exitCode, 0) << list.err;
        listed = parseList(list.out);
        original = snapshot(data);
        // The generator writes code page 437; the command line speaks UTF-8.
        for (const std::string& line : lines(dir.read("planted"))) {
            // A line of the planted file is one group, its names separated by tabs.
            groups.push_back(fields(line));
            for (std::string& name : groups.back()) name = cp437TextToUtf8(name);
        }
    }

    // The merge lines --suggest proposes for planted names that a user can type: a name
    // on both sides, in plain ASCII.
    std::vector<Merge> typableMerges(const std::string& suggestion) {
        // Keyed by capitals, so a proposed name is recognised whatever its letter case.
        std::map<std::string, bool> plantedNames;
        for (const auto& group : groups)
            for (const std::string& name : group) plantedNames[capitals(name)] = true;
        std::vector<Merge> merges;
        for (const std::string& line : lines(suggestion)) {
            if (line.rfind("# edit\t", 0) != 0) continue;
            // Dropping the two characters "# " leaves three fields: "edit", the variant and the
            // survivor. A side that starts with '#' gives a list number instead of a name and is
            // passed over, as in "edit", "#12", "Smith".
            std::vector<std::string> f = fields(line.substr(2));
            if (f.size() != 3 || f[1][0] == '#' || f[2][0] == '#') continue;
            // Only the variant has to be a planted name. The lookup adds a false entry for an
            // unknown name, which does no harm because the map is local.
            if (!plantedNames[capitals(f[1])] || !plainAscii(f[1] + f[2])) continue;
            Merge m{f[1], f[2]};
            // The first list line with the variant's spelling wins, letter case aside; once
            // position is set, later matches are ignored.
            for (const ListLine& item : listed)
                if (m.position == 0 && capitals(item.name) == capitals(f[1])) {
                    m.position = item.position;
                    m.count = item.count;
                }
            merges.push_back(m);
        }
        return merges;
    }

    // The check is an EXPECT because a function that returns a value cannot use ASSERT. Call this
    // once per test: without --force a second run would find the file "suggested" and be refused.
    std::string suggest() {
        const std::string path = dir.file("suggested");
        ProgramResult run = runTolmir({"--similar", "--suggest", path, data});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return dir.read("suggested");
    }

    std::string tolmir(const std::string& args) { return std::string(TOLMIR_BINARY) + " " + args; }

    std::string planted;
    std::vector<std::vector<std::string>> groups;
    std::vector<ListLine> listed;
};

TEST_F(SimilarE2E, FindsEveryPlantedGroupWithEitherCodeAndWritesNothing) {
    generatePlanted(400);
    ASSERT_GE(groups.size(), 8u);
    for (const char* code : {"dm", "soundex"}) {
        ProgramResult run = runTolmir({"--similar", "--code", code, data});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The names of each output group, made capital, with how often each comes.
        std::map<std::string, std::map<std::string, int>> found;
        for (const std::string& line : lines(run.out)) {
            std::vector<std::string> f = fields(line);
            ASSERT_EQ(f.size(), 5u) << line;
            found[f[0]][capitals(f[3])]++;
        }
        for (const auto& group : groups) {
            std::map<std::string, int> wanted;
            for (const std::string& name : group) wanted[capitals(name)]++;
            bool inOne = false;
            for (const auto& [number, names] : found) {
                bool all = true;
                for (const auto& [name, times] : wanted)
                    all = all && names.count(name) && names.at(name) >= times;
                inOne = inOne || all;
            }
            EXPECT_TRUE(inOne) << code << ": " << group[0] << "\n" << run.out;
        }
    }
    // Names are UTF-8 unless --encoding cp437 asks for the bytes as they are.
    EXPECT_NE(runTolmir({"--similar", data}).out.find("\tGr\xC3\xBCndlowitz\t"), std::string::npos);
    EXPECT_NE(runTolmir({"--similar", "--encoding", "cp437", data}).out.find("\tGr\x81ndlowitz\t"),
              std::string::npos);
    EXPECT_EQ(snapshot(data), original);
}

// The usage of each name made capital, counted from the records of INDIV2.DAT and MARR2.DAT:
// a run gives names other capitals, and names spelled alike are merged into one.
std::map<std::string, long> countsByName(const TestDatabase& db) {
    const std::vector<long> counts = usageCounts(db);
    std::map<std::string, long> byName;
    for (std::size_t i = 1; i < db.names.size(); ++i)
        byName[capitals(cp437TextToUtf8(heldName(db.names[i])))] += counts[i];
    return byName;
}

TEST_F(SimilarE2E, EveryProposedMergeAtOnceMergesIntoNamesWhoseCountsAreTheSums) {
    generatePlanted(1000);
    std::string all = suggest();
    ASSERT_NE(all.find("spelled alike:"), std::string::npos) << all;
    ASSERT_NE(all.find("# edit\t#"), std::string::npos) << all;
    std::map<long, std::string> nameAt;
    for (const ListLine& item : listed) nameAt[item.position] = item.name;
    auto nameOf = [&](const std::string& field) {
        return capitals(field[0] != '#' ? field : nameAt[std::stol(field.substr(1))]);
    };
    // Where each name ends: a merge into a name merged later goes on with it.
    std::map<std::string, std::string> into;
    for (std::size_t at = all.find("# edit\t"); at != std::string::npos;
         at = all.find("# edit\t", at)) {
        all.erase(at, 2);
        const std::vector<std::string> f = fields(all.substr(at, all.find('\n', at) - at));
        ASSERT_EQ(f.size(), 3u);
        // Names spelled alike count as one name here.
        if (nameOf(f[1]) != nameOf(f[2])) into[nameOf(f[1])] = nameOf(f[2]);
    }
    ASSERT_GE(into.size(), 5u);
    writeEdits(all);
    ProgramResult apply = runTolmir({"--apply", edits, "--output", out, data});
    ASSERT_EQ(apply.exitCode, 0) << apply.err;
    EXPECT_EQ(runTolmir({"--check", out}).exitCode, 0);
    EXPECT_EQ(snapshot(out).count("TOLMIR.DCT"), 0u) << "a merge line added to the dictionary";
    const std::map<std::string, long> before = countsByName(read(data));
    const std::map<std::string, long> after = countsByName(read(out));
    std::map<std::string, long> wanted = before;
    for (const auto& [variant, target] : into) {
        std::string end = target;
        while (into.count(end)) end = into.at(end);
        ASSERT_TRUE(before.count(variant)) << variant;
        wanted[end] += before.at(variant);
        wanted.erase(variant);
    }
    for (const auto& [name, count] : wanted) {
        if (count == 0) continue;  // unused names are dropped by any run
        EXPECT_EQ(after.count(name) ? after.at(name) : -1, count) << name;
    }
    for (const auto& [variant, target] : into) EXPECT_EQ(after.count(variant), 0u) << variant;
    // Names spelled alike are one name now, not two of one spelling.
    std::map<std::string, int> entries;
    const TestDatabase merged = read(out);
    for (std::size_t i = 1; i < merged.names.size(); ++i)
        entries[capitals(cp437TextToUtf8(heldName(merged.names[i])))]++;
    for (const std::string& line : lines(all))
        if (line.rfind("edit\t", 0) == 0) {
            std::string end = nameOf(fields(line)[2]);
            while (into.count(end)) end = into.at(end);
            EXPECT_EQ(entries[end], 1) << line;
        }
}

TEST_F(SimilarE2E, SuggestedMergesGiveWhatTheSameEditsTypedInTheEditorGive) {
    generatePlanted(80);
    const std::string suggestion = suggest();
    EXPECT_EQ(suggestion.rfind("# Merges proposed by tolmir --similar", 0), 0u) << suggestion;
    const std::vector<Merge> merges = typableMerges(suggestion);
    ASSERT_GE(merges.size(), 3u) << suggestion;
    std::string actions;
    for (const Merge& m : merges) actions += m.line();
    applyToOut(actions);

    TmuxPane pane(tolmir(data));
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    for (const Merge& m : merges) {
        pane.send(keysTo(m.position) + " Enter");
        ASSERT_TRUE(pane.waitFor("New Name:")) << pane.capture();
        pane.literal(m.survivor);
        pane.send("Enter");
    }
    pane.send("Escape");
    ASSERT_TRUE(waitForReview(pane)) << pane.capture();
    pane.send("Escape");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    expectWhatApplyGave();
}

TEST_F(SimilarE2E, EditsAreOnTheScreensForReviewAndAWithdrawalLeavesTheOthers) {
    generatePlanted(80);
    const std::string suggestion = suggest();
    const std::vector<Merge> merges = typableMerges(suggestion);
    ASSERT_GE(merges.size(), 3u) << suggestion;
    // The file as the user leaves it: the agreed lines without their "# ", comments kept.
    std::string file = suggestion;
    for (const Merge& m : merges) {
        const std::string commented = "# " + m.line();
        file.replace(file.find(commented), commented.size(), m.line());
    }
    dir.write("agreed", file);
    std::string remaining;
    for (std::size_t i = 1; i < merges.size(); ++i) remaining += merges[i].line();
    applyToOut(remaining);

    TmuxPane pane(tolmir("--edits " + dir.file("agreed") + " " + data));
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    // The review lists every change from row 2 (set below); the first merge shows as slated: its
    // count negated in its cell.
    const Merge& first = merges[0];
    pane.send(keysTo(first.position));
    ASSERT_TRUE(pane.waitFor(first.variant)) << pane.capture();
    const std::string editor = pane.capture();
    const std::size_t at = editor.find(first.variant + " ");
    ASSERT_NE(at, std::string::npos) << editor;
    EXPECT_NE(editor.substr(at, 19).find("-" + std::to_string(first.count)), std::string::npos)
        << editor;

    // F3 names the survivor among the similar spellings; F4 moves to another of them, whose
    // F3 then names the first variant, slated.
    pane.send("F3");
    ASSERT_TRUE(pane.waitFor("Similar (D-M ")) << pane.capture();
    EXPECT_NE(pane.capture().find(first.survivor + " "), std::string::npos) << pane.capture();
    pane.send("Space");
    ASSERT_TRUE(waitUntilGone(pane, "Similar (D-M ")) << pane.capture();
    pane.send("F4 F3");
    ASSERT_TRUE(pane.waitFor("Similar (D-M ")) << pane.capture();
    const std::string moved = pane.capture();
    EXPECT_NE(moved.find(first.variant + " -" + std::to_string(first.count)), std::string::npos)
        << moved;
    pane.send("Space");
    ASSERT_TRUE(waitUntilGone(pane, "Similar (D-M ")) << pane.capture();

    pane.send("Escape");
    ASSERT_TRUE(waitForReview(pane)) << pane.capture();
    const std::string review = pane.capture();
    for (std::size_t i = 0; i < merges.size(); ++i)
        EXPECT_NE(paneRow(review, 2 + static_cast<int>(i)).find(" replaced by "), std::string::npos)
            << review;
    pane.send("Home DC");
    ASSERT_TRUE(pane.waitFor("This change deleted")) << pane.capture();
    pane.send("Escape");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    expectWhatApplyGave();
}

TEST_F(SimilarE2E, ARefusedEditsLineEndsTheRunWithItsNumberAndNothingWritten) {
    generatePlanted(80);
    // Line 1 is a case-only respelling, which appends to TOLMIR.DCT; line 3 is refused.
    dir.write("refused", "edit\tKwaltrenski\tKWALTRENSKI\n# a comment\nedit\tKwaltrensky\t#9999\n");
    TmuxPane pane(tolmir("--edits " + dir.file("refused") + " " + data));
    ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP")) << pane.capture();
    pane.send("F1");
    ASSERT_TRUE(pane.waitFor("Rules to follow in capitalizing")) << pane.capture();
    pane.send("Escape");
    ASSERT_TRUE(pane.waitFor("Hit any key to continue.")) << pane.capture();
    pane.send("Enter");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=1")) << pane.capture();
    const std::string shown = pane.capture();
    EXPECT_NE(shown.find("refused line 3: edit Kwaltrensky to #9999: the list has"),
              std::string::npos)
        << shown;
    EXPECT_EQ(snapshot(data), original);
}

// The lines of an EDITS file teach the dictionary only when the run goes on past the
// review: quitting with Alt+F5 leaves TOLMIR.DCT as it was. What the user types in the
// editor goes to it at once, and the stop message says so.
TEST_F(SimilarE2E, QuitWithAltF5LeavesTheDictionaryUntaughtByTheEditsLines) {
    generatePlanted(80);
    dir.write("data/TOLMIR.DCT", "Existing\r\n");
    original = snapshot(data);
    std::vector<ListLine> picked;
    for (const ListLine& item : listed)
        if (picked.size() < 4 && item.count > 0 && plainAscii(item.name) &&
            item.name != capitals(item.name))
            picked.push_back(item);
    ASSERT_EQ(picked.size(), 4u);
    std::string file;
    for (int i = 0; i < 3; ++i)
        file +=
            "edit\t#" + std::to_string(picked[i].position) + "\t" + capitals(picked[i].name) + "\n";
    dir.write("respelled", file);
    {
        TmuxPane pane(tolmir("--edits " + dir.file("respelled") + " " + data));
        ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
        pane.send("M-F5");
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
        const std::string shown = pane.capture();
        EXPECT_NE(shown.find("TOLMIR has stopped processing"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("TOLMIR.DCT"), std::string::npos) << shown;
        EXPECT_EQ(snapshot(data), original);
    }
    {
        TmuxPane pane(tolmir("--edits " + dir.file("respelled") + " " + data));
        ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
        pane.send(keysTo(picked[3].position) + " Enter");
        ASSERT_TRUE(pane.waitFor("New Name:")) << pane.capture();
        pane.literal(capitals(picked[3].name));
        pane.send("Enter");
        pane.send("M-F5");
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
        EXPECT_NE(
            pane.capture().find("TOLMIR.DCT: 1 spelling added; the database files are unchanged."),
            std::string::npos)
            << pane.capture();
        EXPECT_EQ(dir.read("data/TOLMIR.DCT"), "Existing\r\n" + capitals(picked[3].name) + "\r\n");
    }
    // A run that goes on appends the file's lines too: with no change recorded there is no
    // review, and the run goes on from the editor.
    TmuxPane pane(tolmir("--edits " + dir.file("respelled") + " " + data));
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    pane.send("Escape");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    std::string taught = "Existing\r\n" + capitals(picked[3].name) + "\r\n";
    for (int i = 0; i < 3; ++i) taught += capitals(picked[i].name) + "\r\n";
    EXPECT_EQ(dir.read("data/TOLMIR.DCT"), taught);
}

TEST_F(SimilarE2E, BadEditsFilesAndAnExistingSuggestionAreRefused) {
    generatePlanted(80);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--edits", dir.file("missing"), data}, "missing"},
        {{"--edits", dir.path(), data}, "is a directory"},
        {{"--edits", dir.file("bad"), data}, "bad line 1: unknown action \" edit\""},
        {{"--edits", "-", data}, "--edits reads EDITS from a file: standard input belongs to"},
    };
    dir.write("bad", " edit\tA\tB\n");
    for (const Case& c : cases) {
        ProgramResult run = runTolmir(c.args);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    dir.write("kept", "the user's own file\n");
    ProgramResult refused = runTolmir({"--similar", "--suggest", dir.file("kept"), data});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("already exists; give --force to replace it"), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(dir.read("kept"), "the user's own file\n");
    ProgramResult forced = runTolmir({"--similar", "--suggest", dir.file("kept"), "--force", data});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(dir.read("kept").rfind("# Merges proposed", 0), 0u);
    // Not even --force writes over a database file, nor a directory; a FIFO as EDITS does
    // not hold the run.
    ProgramResult database =
        runTolmir({"--similar", "--suggest", data + "name2.dat", "--force", data});
    EXPECT_EQ(database.exitCode, 1);
    EXPECT_NE(database.err.find("is a file of the database or of tolmir's own"), std::string::npos)
        << database.err;
    // Nor over a file kept with the earlier generations.
    std::filesystem::create_directory(data + "TOLMIR.BAK");
    const std::string generation = data + "TOLMIR.BAK/NAME2.001";
    dir.write("data/TOLMIR.BAK/NAME2.001", "a generation's name file");
    ProgramResult kept = runTolmir({"--similar", "--suggest", generation, "--force", data});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_NE(kept.err.find("is a file of the database or of tolmir's own"), std::string::npos)
        << kept.err;
    EXPECT_EQ(dir.read("data/TOLMIR.BAK/NAME2.001"), "a generation's name file");
    std::filesystem::remove_all(data + "TOLMIR.BAK");
    EXPECT_EQ(runTolmir({"--similar", "--suggest", out, "--force", data}).exitCode, 1);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ProgramResult fifo = runTolmir({"--edits", dir.file("fifo"), data});
    EXPECT_EQ(fifo.exitCode, 1);
    EXPECT_NE(fifo.err.find("is not a plain file"), std::string::npos) << fifo.err;
    EXPECT_EQ(snapshot(data), original);
}

// The suggestion is written only when the whole command succeeds, and every message names
// it, not the temporary file beside it.
TEST_F(SimilarE2E, TheSuggestionIsWrittenOnlyWhenTheWholeCommandSucceeds) {
    generatePlanted(80);
    const std::string wanted = dir.file("wanted");
    ProgramResult full =
        runShell("\"$@\" > /dev/full", {TOLMIR_BINARY, "--similar", "--suggest", wanted, data});
    EXPECT_EQ(full.exitCode, 1) << full.err;
    EXPECT_NE(full.err.find("cannot write to standard output"), std::string::npos) << full.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(std::count(left.begin(), left.end(), "wanted"), 0);
    for (const std::string& name : left) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    const std::string nowhere = dir.file("no-such-folder") + "/suggested";
    ProgramResult missing = runTolmir({"--similar", "--suggest", nowhere, data});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot write " + nowhere + ": "), std::string::npos) << missing.err;
    EXPECT_EQ(missing.err.find(".tmp"), std::string::npos) << missing.err;
    EXPECT_EQ(snapshot(data), original);
}

// A file of the database under another name (a second link, another spelling) is the same
// file, and --force does not make it another: the refusal does not offer --force.
TEST_F(SimilarE2E, ASuggestionIsNeverWrittenOverAFileOfTheDatabaseWhateverItsName) {
    generatePlanted(80);
    const std::string elsewhere = dir.file("notes.txt");
    std::filesystem::create_hard_link(data + "NAME2.DAT", elsewhere);
    std::filesystem::create_hard_link(data + "MARR2.DAT", data + "copy-of-marr");
    for (const std::string& target :
         {elsewhere, data + "copy-of-marr", data + "NAME2.DAT.", data + "name2.old ",
          data + "sub\\INDIV2.NEW", data + "tolmir.dct"}) {
        for (bool force : {false, true}) {
            std::vector<std::string> args{"--similar", "--suggest", target};
            if (force) args.push_back("--force");
            args.push_back(data);
            ProgramResult run = runTolmir(args);
            EXPECT_EQ(run.exitCode, 1) << target;
            EXPECT_NE(run.err.find(target), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("--force"), std::string::npos) << run.err;
        }
    }
    std::filesystem::remove(data + "copy-of-marr");
    EXPECT_EQ(snapshot(data), original);
    EXPECT_EQ(dir.read("notes.txt"), original["NAME2.DAT"]);
}

// A pair the user keeps apart is recorded by --apply beside the new database and not
// proposed again there.
TEST_F(SimilarE2E, ADistinctLineIsRecordedAndThePairNotProposedAgain) {
    generatePlanted(80);
    const std::string suggestion = suggest();
    const std::vector<Merge> merges = typableMerges(suggestion);
    ASSERT_GE(merges.size(), 1u) << suggestion;
    const Merge& kept = merges[0];
    const std::string pair = "distinct\t" + kept.variant + "\t" + kept.survivor;
    EXPECT_NE(suggestion.find("# " + kept.line() + "# " + pair + "\n"), std::string::npos)
        << suggestion;
    applyToOut(pair + "\n");
    EXPECT_EQ(dir.read("out/TOLMIR.DST"), pair + "\r\n");
    ProgramResult again = runTolmir({"--similar", "--suggest", dir.file("again"), out});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const std::string next = dir.read("again");
    EXPECT_EQ(next.find("# " + kept.line()), std::string::npos) << next;
    EXPECT_EQ(next.find(pair), std::string::npos) << next;
    // Nor does F3 on the kept name show the other.
    long survivorAt = 0;
    for (const ListLine& item : parseList(runTolmir({"--list", out}).out))
        if (survivorAt == 0 && capitals(item.name) == capitals(kept.survivor))
            survivorAt = item.position;
    ASSERT_NE(survivorAt, 0);
    TmuxPane pane(tolmir(out));
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    pane.send(keysTo(survivorAt) + " F3");
    ASSERT_TRUE(pane.waitFor("imilar")) << pane.capture();
    // The list above may show the variant; the similar spellings come below it.
    const std::string shown = pane.capture();
    EXPECT_EQ(shown.substr(shown.find("imilar")).find(kept.variant + " "), std::string::npos)
        << shown;
    pane.send("Space");
    ASSERT_TRUE(waitUntilGone(pane, "imilar")) << pane.capture();
    pane.send("M-F5");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    // A position cannot say which name a later run means.
    writeEdits("distinct\t#1\t#2\n");
    ProgramResult refused = runTolmir({"--apply", edits, "--output", out, data});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("line 1: distinct takes two names"), std::string::npos)
        << refused.err;
}

}  // namespace
}  // namespace tolmir::testing
