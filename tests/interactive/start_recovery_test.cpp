// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive run finishes a rotation that an earlier run left half done before it
// looks at the directory: given on the command line, before the warning screen; chosen in
// the menu, before NAME2.DAT is looked for (the first rename may have moved it away).

#include "interactive/start_recovery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "db/data_directory.h"
#include "input/start_input.h"
#include "interactive/interactive_run.h"
#include "rotation/rotation_journal.h"
#include "screens/kept_lines.h"
#include "testing/fault_file_system.h"
#include "testing/program.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::ScriptedConsole;
using testing::TempDir;

const char* const bases[] = {"NAME2", "INDIV2", "MARR2"};

class StartRecoveryTest : public ::testing::Test {
  protected:
    // A database in db/ whose rotation was committed and stopped after its first rename:
    // NAME2.DAT is already NAME2.OLD, NAME2.NEW waits, the other two sets are untouched.
    StartRecoveryTest() {
        forgetKeptLines();
        startInput(cb);
        db = tmp.makeDirectory("db");
        const std::string out = tmp.makeDirectory("out");
        testing::generateDatabase(db,
                                  {"--names", "30", "--individuals", "60", "--marriages", "20"});
        tmp.write("EDITS", "");
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(cli::runCommandLine({"--apply", tmp.file("EDITS"), "--output", out, db},
                                      systemFileSystem(), err, err),
                  0);
        std::fclose(err);
        RotationJournal journal;
        for (const char* base : bases) {
            const std::string dat = std::string(base) + ".DAT";
            oldSet.push_back(tmp.read("db/" + dat));
            newSet.push_back(tmp.read("out/" + dat));
            tmp.write("db/" + std::string(base) + ".NEW", newSet.back());
            JournalSet set = plainSet(base, true, {});
            EXPECT_TRUE(
                fingerprintFile(systemFileSystem(), db + base + ".NEW", false, &set.newFile));
            journal.sets.push_back(set);
        }
        EXPECT_TRUE(writeJournal(DataDirectory(systemFileSystem(), db), journal));
        EXPECT_EQ(std::rename((db + "NAME2.DAT").c_str(), (db + "NAME2.OLD").c_str()), 0);
    }

    int run(const std::string& commandLine) {
        InteractiveSettings settings;
        settings.fs = &systemFileSystem();
        settings.commandLineDirectory = commandLine;
        return runInteractive(settings, cb);
    }

    void expectNewSet() {
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string base = bases[i];
            EXPECT_EQ(tmp.read("db/" + base + ".DAT"), newSet[i]) << base;
            EXPECT_EQ(tmp.read("db/" + base + ".OLD"), oldSet[i]) << base;
            EXPECT_FALSE(tmp.exists("db/" + base + ".NEW")) << base;
        }
        EXPECT_FALSE(tmp.exists("db/TOLMIR.JNL"));
    }

    ScriptedConsole console;
    ControlBlock cb;
    TempDir tmp;
    std::string db;
    std::vector<std::string> oldSet, newSet;
};

TEST_F(StartRecoveryTest, ACommandLineDirectoryIsRecoveredBeforeTheWarning) {
    // One key for the recovery's screen, then Esc leaves at the warning.
    console.backend.add({text("x"), key(scan::esc, 27)});
    EXPECT_EQ(run(db), 0);
    expectNewSet();
}

TEST_F(StartRecoveryTest, TheRecoveryScreenSaysWhatWasDone) {
    EXPECT_THROW(run(db), ScriptExhausted);
    EXPECT_NE(console.row(1).find("TOLMIR.JNL showed that an earlier run was interrupted"),
              std::string::npos)
        << console.dump();
    EXPECT_NE(console.dump().find("Hit any key to continue."), std::string::npos);
    expectNewSet();
}

TEST_F(StartRecoveryTest, ADirectoryChosenInTheMenuIsRecoveredBeforeNameFileIsLookedFor) {
    // NAME2.DAT is missing until the recovery puts the new one in its place.
    console.backend.add({key(scan::f1), text("4"), text(db), key(scan::enter, 13), text("x")});
    EXPECT_THROW(run(""), ScriptExhausted);
    expectNewSet();
    EXPECT_NE(console.dump().find("Rules to follow in capitalizing"), std::string::npos)
        << console.dump();
}

TEST_F(StartRecoveryTest, FilesThatDoNotFitTheJournalAreLeftAloneAndTheRunEnds) {
    tmp.write("db/INDIV2.NEW", "changed since the journal was written");
    const std::vector<std::string> files = [&] {
        std::vector<std::string> all;
        for (const char* name : {"NAME2.OLD", "NAME2.NEW", "INDIV2.DAT", "INDIV2.NEW", "MARR2.DAT",
                                 "MARR2.NEW", "TOLMIR.JNL"})
            all.push_back(tmp.read(std::string("db/") + name));
        return all;
    }();
    console.backend.add({text("x")});
    EXPECT_EQ(run(db), 1);
    std::size_t i = 0;
    for (const char* name : {"NAME2.OLD", "NAME2.NEW", "INDIV2.DAT", "INDIV2.NEW", "MARR2.DAT",
                             "MARR2.NEW", "TOLMIR.JNL"})
        EXPECT_EQ(tmp.read(std::string("db/") + name), files[i++]) << name;
    EXPECT_FALSE(tmp.exists("db/NAME2.DAT"));
    // The kept lines, printed once the terminal is given back, say what is where and how
    // to restore the directory.
    std::string kept;
    for (const std::string& line : keptLines()) kept += line + " ";
    EXPECT_NE(kept.find("nothing was touched"), std::string::npos) << kept;
    EXPECT_NE(kept.find("NAME2.OLD is the original"), std::string::npos) << kept;
    EXPECT_NE(kept.find("To go back to the original files"), std::string::npos) << kept;
}

TEST_F(StartRecoveryTest, ASecondSpellingIsRefusedBeforeAnythingIsTouched) {
    // A stray name2.dat where the rotation's next rename puts NAME2.DAT: refused before
    // the warning, naming both, with nothing touched.
    tmp.write("db/name2.dat", "a stray");
    const std::vector<std::string> before = tmp.names();
    const std::string journal = tmp.read("db/TOLMIR.JNL");
    console.backend.add({text("x")});
    EXPECT_EQ(run(db), 1);
    EXPECT_EQ(tmp.names(), before);
    EXPECT_EQ(tmp.read("db/TOLMIR.JNL"), journal);
    EXPECT_EQ(tmp.read("db/name2.dat"), "a stray");
    std::string said;
    for (const std::string& line : keptLines()) said += line + " ";
    EXPECT_NE(said.find("name2.dat is there beside the set's NAME2.DAT"), std::string::npos)
        << said;
}

TEST(InteractiveReplacement, AFailedRenameIsUndoneOrWhenTheUndoFailsTooTheNextStartFinishes) {
    struct Case {
        const char* name;
        int rename;       // the first rename of the rotation that fails
        bool fromThenOn;  // and every one after it, those of the undo included
        const char* said;
        bool journalKept;
    };
    const Case cases[] = {
        {"the first rename fails", 1, false, "nothing was renamed", false},
        {"the fourth rename fails", 4, false, "the renames already made were undone", false},
        {"every rename from the second fails", 2, true,
         "TOLMIR.JNL is kept, and the next start of tolmir finishes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(testing::generateDatabase(
            tmp.path(), {"--names", "30", "--individuals", "60", "--marriages", "20"}));
        const std::string names = tmp.read("NAME2.DAT");
        ControlBlock cb;
        InteractiveSettings settings;
        settings.commandLineDirectory = tmp.path();
        testing::FaultFileSystem fs(systemFileSystem());
        settings.fs = &fs;
        auto runOnce = [&] {
            ScriptedConsole console;
            forgetKeptLines();
            startInput(cb);
            console.backend.add({key(scan::f1), text("0"), text("x")});
            return runInteractive(settings, cb);
        };
        // A run that succeeds, on a copy, to learn where the renames are.
        std::vector<long> renames;
        {
            TempDir copy;
            for (const char* base : bases) {
                const std::string dat = std::string(base) + ".DAT";
                copy.write(dat, tmp.read(dat));
            }
            settings.commandLineDirectory = copy.path();
            fs.failAt(0);
            ASSERT_EQ(runOnce(), 0);
            for (std::size_t i = 0; i < fs.operations().size(); ++i)
                if (fs.operations()[i].rfind("rename ", 0) == 0)
                    renames.push_back(static_cast<long>(i) + 1);
            // The six of the sets, then the record of the .OLD set's and the change report's.
            ASSERT_EQ(renames.size(), 8u);
            settings.commandLineDirectory = tmp.path();
        }
        fs.failAt(renames[static_cast<std::size_t>(c.rename - 1)], EACCES, c.fromThenOn);
        fs.failOnly({"rename"});
        EXPECT_EQ(runOnce(), 1);
        std::string kept;
        for (const std::string& line : keptLines()) kept += line + " ";
        EXPECT_NE(kept.find("TOLMIR had to stop because of an error:"), std::string::npos) << kept;
        EXPECT_NE(kept.find("Permission denied"), std::string::npos) << kept;
        EXPECT_NE(kept.find(c.said), std::string::npos) << kept;
        EXPECT_EQ(kept.find("have been renamed"), std::string::npos) << kept;
        EXPECT_EQ(tmp.exists("TOLMIR.JNL"), c.journalKept);
        if (!c.journalKept) {
            EXPECT_EQ(tmp.read("NAME2.DAT"), names);
            for (const char* base : bases) EXPECT_FALSE(tmp.exists(std::string(base) + ".NEW"));
        }

        // The next start finishes the replacement, when there is one, before the warning;
        // Esc leaves there.
        ScriptedConsole console;
        forgetKeptLines();
        startInput(cb);
        settings.fs = &systemFileSystem();
        console.backend.add({text("x"), key(scan::esc, 27)});
        EXPECT_EQ(runInteractive(settings, cb), 0);
        EXPECT_EQ(tmp.read(c.journalKept ? "NAME2.OLD" : "NAME2.DAT"), names);
        EXPECT_FALSE(tmp.exists("TOLMIR.JNL"));
        for (const char* base : bases) EXPECT_FALSE(tmp.exists(std::string(base) + ".NEW"));
    }
}

TEST(WrapTextTest, BreaksAtBlanksAndCutsOnlyWordsLongerThanALine) {
    EXPECT_EQ(wrapText("aa bb cc", 5), (std::vector<std::string>{"aa bb", "cc"}));
    EXPECT_EQ(wrapText("abcdefgh ij", 3), (std::vector<std::string>{"abc", "def", "gh", "ij"}));
    EXPECT_EQ(wrapText("", 10), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace tolmir
