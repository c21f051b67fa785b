// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/file_rotation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/data_directory.h"
#include "rotation/rotation_recovery.h"
#include "testing/fault_file_system.h"
#include "testing/rotation_database.h"
#include "testing/system_error.h"
#include "testing/temp_dir.h"
#include "util/file_system.h"

namespace tolmir {
namespace {

using testing::FaultFileSystem;
using testing::recordProblem;
using testing::rotationDatabase;
using testing::TempDir;

// Upper case, as the keys of oldSet and newSet are; for a lower-case directory the file name is
// converted, not the key.
const char* const bases[] = {"NAME2", "INDIV2", "MARR2"};

// The rotation of a set of .NEW files that the test put there.
Status rotateExisting(const DataDirectory& directory, const std::vector<SourceFile>& sources,
                      bool* committed) {
    // The set takes over the .NEW files by name and is gone when this function returns, so callers
    // see the directory after its cleanup.
    NewDatabaseSet set = NewDatabaseSet::existing(directory);
    return rotateFiles(set, sources, committed);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char may hold.
std::string smallName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

class FileRotationTest : public ::testing::Test {
  protected:
    // Each .DAT holds the generated database, each .NEW the set a run made of it (the
    // rotation checks the new files as a database); NAME2.OLD is left from before.
    void writeDatabase(bool small = false) {
        const auto& db = rotationDatabase();
        for (const char* base : bases) {
            const std::string dat = std::string(base) + ".DAT";
            dir.write(named(dat, small), db.oldSet.at(dat));
            // Both sets are keyed by the .DAT name, so the bytes of NAME2.NEW come from
            // newSet.at("NAME2.DAT").
            dir.write(named(std::string(base) + ".NEW", small), db.newSet.at(dat));
        }
        // This text tells an untouched leftover from a NAME2.OLD made out of NAME2.DAT. INDIV2 and
        // MARR2 get no .OLD, so one of theirs can only come from a rotation.
        dir.write(named("NAME2.OLD", small), "NAME2 older");
    }

    static std::string named(const std::string& name, bool small) {
        return small ? smallName(name) : name;
    }

    void clear() {
        for (const std::string& name : dir.names()) std::filesystem::remove_all(dir.file(name));
    }

    void expectUnchanged() {
        for (const char* base : bases) {
            const std::string dat = std::string(base) + ".DAT";
            EXPECT_EQ(dir.read(dat), rotationDatabase().oldSet.at(dat)) << base;
        }
        EXPECT_EQ(dir.read("NAME2.OLD"), "NAME2 older");
        EXPECT_FALSE(dir.exists("TOLMIR.BAK/NAME2.001"));
    }

    void expectRotated() {
        for (const char* base : bases) {
            const std::string dat = std::string(base) + ".DAT";
            EXPECT_EQ(dir.read(dat), rotationDatabase().newSet.at(dat)) << base;
            EXPECT_EQ(dir.read(std::string(base) + ".OLD"), rotationDatabase().oldSet.at(dat));
        }
        // The record of the .OLD set is in place with it.
        EXPECT_TRUE(dir.exists("TOLMIR.FPR"));
        EXPECT_EQ(recordProblem(dir.path()), "");
        // The .OLD it replaced is the first earlier generation.
        EXPECT_EQ(dir.read("TOLMIR.BAK/NAME2.001"), "NAME2 older");
    }

    TempDir dir;
};

TEST_F(FileRotationTest, NewFilesBecomeTheDatabaseAndTheOldOnesAreKept) {
    writeDatabase();
    bool committed = false;
    ASSERT_TRUE(rotateExisting(DataDirectory(systemFileSystem(), dir.path()), {}, &committed));
    EXPECT_TRUE(committed);
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"INDIV2.DAT", "INDIV2.OLD", "MARR2.DAT", "MARR2.OLD",
                                        "NAME2.DAT", "NAME2.OLD", "TOLMIR.BAK", "TOLMIR.FPR"}));
    expectRotated();
}

TEST_F(FileRotationTest, ALowerCaseDatabaseKeepsItsCase) {
    writeDatabase(true);
    bool committed = false;
    ASSERT_TRUE(rotateExisting(DataDirectory(systemFileSystem(), dir.path()), {}, &committed));
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"TOLMIR.BAK", "indiv2.dat", "indiv2.old", "marr2.dat",
                                        "marr2.old", "name2.dat", "name2.old", "tolmir.fpr"}));
    EXPECT_EQ(dir.read("name2.old"), rotationDatabase().oldSet.at("NAME2.DAT"));
}

TEST_F(FileRotationTest, AMissingNewFileRenamesNothing) {
    writeDatabase();
    std::remove(dir.file("MARR2.NEW").c_str());
    // Starts as true so that the check below shows the refused rotation itself set it to false.
    bool committed = true;
    Status s = rotateExisting(DataDirectory(systemFileSystem(), dir.path()), {}, &committed);
    EXPECT_EQ(s.code(), Status::Code::notFound);
    EXPECT_FALSE(committed);
    expectUnchanged();
    // NAME2.NEW and INDIV2.NEW were there before the call, so a refused rotation must also remove
    // the rest of its set.
    for (const char* base : bases) EXPECT_FALSE(dir.exists(std::string(base) + ".NEW"));
}

// One bad file out of three is enough to keep all the originals. The code is badData here, where a
// missing file gives notFound.
TEST_F(FileRotationTest, NewFilesThatFailTheirCheckReplaceNothing) {
    writeDatabase();
    // A record file whose header claims more records than it holds.
    std::string indiv = rotationDatabase().newSet.at("INDIV2.DAT");
    indiv.resize(indiv.size() - 92);
    dir.write("INDIV2.NEW", indiv);
    bool committed = true;
    Status s = rotateExisting(DataDirectory(systemFileSystem(), dir.path()), {}, &committed);
    EXPECT_EQ(s.code(), Status::Code::badData);
    EXPECT_FALSE(committed);
    EXPECT_NE(s.message().find("fail their check"), std::string::npos) << s.message();
    expectUnchanged();
    EXPECT_FALSE(dir.exists("INDIV2.NEW"));
}

// The .DAT files are the originals, and nothing of the rotation is left; an .OLD of an
// earlier run is kept unless the set's undone rename had replaced it.
void expectUndone(const TempDir& dir) {
    for (const char* base : bases) {
        const std::string dat = std::string(base) + ".DAT";
        EXPECT_EQ(dir.read(dat), rotationDatabase().oldSet.at(dat)) << base;
        EXPECT_FALSE(dir.exists(std::string(base) + ".NEW")) << base;
    }
    // The .OLD the rotation kept as a generation is back from TOLMIR.BAK.
    EXPECT_EQ(dir.read("NAME2.OLD"), "NAME2 older");
    EXPECT_FALSE(dir.exists("TOLMIR.BAK/NAME2.001"));
    EXPECT_FALSE(dir.exists("INDIV2.OLD"));
    EXPECT_FALSE(dir.exists("MARR2.OLD"));
    EXPECT_FALSE(dir.exists("TOLMIR.JNL"));
}

TEST_F(FileRotationTest, AFailureAtAnyStepLeavesTheOriginalsOrTheNewSet) {
    // Learn how many operations a clean rotation takes, then fail each one in turn.
    long operations = 0, lastSync = 0;
    {
        writeDatabase();
        FaultFileSystem fs(systemFileSystem());
        bool committed = false;
        ASSERT_TRUE(rotateExisting(DataDirectory(fs, dir.path()), {}, &committed));
        operations = fs.operationCount();
        // The directory's sync after the journal's removal; the look for generations
        // beyond the newest five comes after it.
        for (std::size_t i = 0; i < fs.operations().size(); ++i)
            if (fs.operations()[i] == "syncDirectory " + dir.path())
                lastSync = static_cast<long>(i) + 1;
    }
    int before = 0, undone = 0, kept = 0, renamesFailed = 0;
    for (long k = 1; k <= operations; ++k) {
        SCOPED_TRACE(k);
        clear();
        writeDatabase();
        FaultFileSystem fs(systemFileSystem());
        fs.failAt(k);
        bool committed = false;
        Status s = rotateExisting(DataDirectory(fs, dir.path()), {}, &committed);
        if (s) {
            // Some lookups only narrow the names' case; the result must still be whole.
            expectRotated();
            continue;
        }
        const std::string& failed = fs.operations()[static_cast<std::size_t>(k - 1)];
        if (failed.rfind("rename", 0) == 0) {
            // A rename after the commit point: the renames made are undone.
            ++renamesFailed;
            EXPECT_FALSE(committed) << failed;
            ++undone;
            expectUndone(dir);
            EXPECT_TRUE(s.message().find("were undone") != std::string::npos ||
                        s.message().find("nothing was renamed") != std::string::npos)
                << s.message();
            continue;
        }
        // A failure once the .OLD set was moved into TOLMIR.BAK: it is moved back.
        if (!committed && s.message().find("were undone") != std::string::npos) {
            ++undone;
            expectUndone(dir);
            continue;
        }
        if (!committed) {
            ++before;
            expectUnchanged();
            for (const char* base : bases) EXPECT_FALSE(dir.exists(std::string(base) + ".NEW"));
            EXPECT_FALSE(dir.exists("TOLMIR.JNL"));
            EXPECT_NE(s.message().find("nothing was renamed"), std::string::npos) << s.message();
            continue;
        }
        // The renames were made but the directory's sync or the journal's removal failed:
        // the journal stays (save after the very last sync), the message says so, and the
        // next start finishes the replacement.
        ++kept;
        EXPECT_EQ(dir.exists("TOLMIR.JNL"), k != lastSync) << failed;
        EXPECT_NE(s.message().find("TOLMIR.JNL"), std::string::npos) << s.message();
        std::vector<std::string> done;
        ASSERT_TRUE(
            recoverInterruptedRotation(DataDirectory(systemFileSystem(), dir.path()), &done));
        expectRotated();
        EXPECT_FALSE(dir.exists("TOLMIR.JNL"));
    }
    std::printf(
        "rotation faults: %ld operations, %d failed before the commit, %d renames undone, %d "
        "kept the journal\n",
        operations, before, undone, kept);
    // NAME2.OLD into TOLMIR.BAK, two for each set, and the record of the .OLD set.
    EXPECT_EQ(renamesFailed, 8);
}

TEST_F(FileRotationTest, ANewFileThatCannotBeRemovedIsNotToldAsRemoved) {
    // The rotation is refused before the commit, and the removal of the new files fails
    // too: the message must say which stayed, not that they are gone.
    writeDatabase();
    long firstCheck = 0;
    {
        FaultFileSystem fs(systemFileSystem());
        bool committed = false;
        ASSERT_TRUE(rotateExisting(DataDirectory(fs, dir.path()), {}, &committed));
        const auto& ops = fs.operations();
        for (std::size_t i = 0; i < ops.size() && firstCheck == 0; ++i)
            if (ops[i].rfind("checkRename ", 0) == 0) firstCheck = static_cast<long>(i) + 1;
        ASSERT_GT(firstCheck, 0);
    }
    clear();
    writeDatabase();
    FaultFileSystem fs(systemFileSystem());
    fs.failAt(firstCheck, EACCES, true);
    fs.failOnly({"checkRename", "remove"});
    bool committed = false;
    Status s = rotateExisting(DataDirectory(fs, dir.path()), {}, &committed);
    ASSERT_FALSE(s);
    EXPECT_FALSE(committed);
    expectUnchanged();
    EXPECT_TRUE(dir.exists("NAME2.NEW"));
    EXPECT_NE(s.message().find("nothing was renamed"), std::string::npos) << s.message();
    EXPECT_EQ(s.message().find("have been removed"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find(".NEW: " + testing::systemReason(EACCES)), std::string::npos)
        << s.message();
    // Told with what it left, the failure is still the system's refusal it was.
    EXPECT_EQ(s.code(), Status::Code::ioError);
    EXPECT_EQ(s.systemError(), testing::platformError(EACCES));
}

TEST_F(FileRotationTest, AFailedRenameAfterTheCommitUndoesTheRenamesMade) {
    writeDatabase();
    FaultFileSystem probe(systemFileSystem());
    bool committed = false;
    ASSERT_TRUE(rotateExisting(DataDirectory(probe, dir.path()), {}, &committed));
    std::vector<long> renames;
    for (std::size_t i = 0; i < probe.operations().size(); ++i)
        if (probe.operations()[i].rfind("rename ", 0) == 0)
            renames.push_back(static_cast<long>(i) + 1);
    ASSERT_EQ(renames.size(), 8u);

    // The fourth rename is INDIV2.DAT to INDIV2.OLD (after NAME2.OLD into TOLMIR.BAK):
    // NAME2 is done by then.
    clear();
    writeDatabase();
    FaultFileSystem fs(systemFileSystem());
    fs.failAt(renames[3], EACCES);
    Status s = rotateExisting(DataDirectory(fs, dir.path()), {}, &committed);
    ASSERT_FALSE(s);
    EXPECT_FALSE(committed);
    EXPECT_NE(s.message().find("Permission denied"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("the renames already made were undone: NAME2.DAT, INDIV2.DAT and "
                               "MARR2.DAT are the original files again"),
              std::string::npos)
        << s.message();
    // NAME2.OLD of before comes back from TOLMIR.BAK, where the rotation had kept it.
    EXPECT_EQ(s.message().find("there is now no NAME2.OLD"), std::string::npos) << s.message();
    expectUndone(dir);
    // The next start finds nothing to do, and a new run succeeds.
    std::vector<std::string> done;
    EXPECT_TRUE(recoverInterruptedRotation(DataDirectory(systemFileSystem(), dir.path()), &done));
    EXPECT_TRUE(done.empty());
}

TEST_F(FileRotationTest, WhenTheUndoFailsTooTheJournalIsKeptAndSaysWhereEveryFileIs) {
    writeDatabase();
    FaultFileSystem probe(systemFileSystem());
    bool committed = false;
    ASSERT_TRUE(rotateExisting(DataDirectory(probe, dir.path()), {}, &committed));
    long third = 0;
    int renames = 0;
    for (std::size_t i = 0; i < probe.operations().size() && third == 0; ++i)
        if (probe.operations()[i].rfind("rename ", 0) == 0 && ++renames == 4)
            third = static_cast<long>(i) + 1;
    ASSERT_GT(third, 0);

    clear();
    writeDatabase();
    FaultFileSystem fs(systemFileSystem());
    fs.failAt(third, EACCES, true);
    fs.failOnly({"rename"});
    Status s = rotateExisting(DataDirectory(fs, dir.path()), {}, &committed);
    ASSERT_FALSE(s);
    EXPECT_TRUE(committed);
    EXPECT_NE(s.message().find("Permission denied"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("undoing the renames already made failed too"), std::string::npos)
        << s.message();
    EXPECT_NE(s.message().find("TOLMIR.JNL is kept"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("NAME2.DAT is the new file and NAME2.OLD the original"),
              std::string::npos)
        << s.message();
    EXPECT_NE(s.message().find("INDIV2.DAT is the original and INDIV2.NEW the new file"),
              std::string::npos)
        << s.message();
    // Every file is still there for the next start to finish with.
    EXPECT_EQ(dir.read("NAME2.DAT"), rotationDatabase().newSet.at("NAME2.DAT"));
    EXPECT_TRUE(dir.exists("INDIV2.NEW"));
    EXPECT_TRUE(dir.exists("MARR2.NEW"));
    EXPECT_TRUE(dir.exists("TOLMIR.JNL"));
    std::vector<std::string> done;
    ASSERT_TRUE(recoverInterruptedRotation(DataDirectory(systemFileSystem(), dir.path()), &done));
    expectRotated();
}

TEST_F(FileRotationTest, ASourceThatChangedSinceTheRunReadItReplacesNothing) {
    // The change is applied to the named file after the sources were identified; the last field is
    // the reason the message must then give.
    struct Case {
        const char* name;
        std::function<void(const TempDir&, const std::string&)> change;
        const char* said;
    };
    const Case cases[] = {
        {"a record appended",
         [](const TempDir& d, const std::string& file) {
             std::FILE* f = std::fopen(d.file(file).c_str(), "ab");
             std::fputs("another record", f);
             std::fclose(f);
         },
         "its size went from"},
        {"written over in place, its time set back",
         [](const TempDir& d, const std::string& file) {
             std::string bytes = d.read(file);
             // Flipping one bit of the last byte changes the content but keeps the size, so the
             // size cannot give this change away.
             bytes[bytes.size() - 1] = static_cast<char>(bytes.back() ^ 1);
             d.write(file, bytes);
             // The access and modification times both go back to 1000000 seconds after the epoch,
             // so a check that looked only for a later modification time would miss the write.
             const struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
             ::utimensat(AT_FDCWD, d.file(file).c_str(), times, 0);
         },
         "it has been written to"},
        {"another file put in its place",
         [](const TempDir& d, const std::string& file) {
             // The copy has the same bytes and size, and it is made while the first file still
             // exists, so the two are distinct files before the rename puts one in the other's
             // place.
             d.write("replacement", d.read(file));
             std::rename(d.file("replacement").c_str(), d.file(file).c_str());
         },
         "another file has taken its place"},
        {"removed",
         [](const TempDir& d, const std::string& file) { std::remove(d.file(file).c_str()); },
         "it has gone"},
    };
    for (const Case& c : cases) {
        // Four kinds of change on each of three files make twelve rounds, so a source is checked
        // wherever it stands in the list.
        for (const char* base : bases) {
            SCOPED_TRACE(std::string(c.name) + ", " + base);
            clear();
            writeDatabase();
            const std::string file = std::string(base) + ".DAT";
            std::vector<SourceFile> sources;
            std::vector<std::string> paths;
            for (const char* each : bases) paths.push_back(dir.file(std::string(each) + ".DAT"));
            // The sources must be identified after the database is written and before the change,
            // or there would be no difference to find.
            ASSERT_TRUE(identifySources(systemFileSystem(), paths, &sources));
            c.change(dir, file);
            const std::vector<std::string> before = dir.names();

            bool committed = true;
            Status s =
                rotateExisting(DataDirectory(systemFileSystem(), dir.path()), sources, &committed);
            EXPECT_EQ(s.code(), Status::Code::refused) << s.message();
            EXPECT_FALSE(committed);
            // The path and the reason are matched as one text: for a removed NAME2.DAT, the path
            // is followed by the fixed words and then "(it has gone".
            EXPECT_NE(s.message().find(dir.file(file) +
                                       " changed while tolmir was working on it (" + c.said),
                      std::string::npos)
                << s.message();
            EXPECT_NE(s.message().find("nothing was renamed"), std::string::npos) << s.message();
            for (const char* each : bases) {
                EXPECT_FALSE(dir.exists(std::string(each) + ".NEW"));
                // NAME2.OLD is excepted because the fixture put it there; its bytes are checked
                // after the loop.
                EXPECT_FALSE(dir.exists(std::string(each) + ".OLD") &&
                             std::string(each) != "NAME2");
            }
            EXPECT_EQ(dir.read("NAME2.OLD"), "NAME2 older");
            EXPECT_FALSE(dir.exists("TOLMIR.JNL"));
        }
    }
    // Unchanged sources let the rotation go ahead.
    clear();
    writeDatabase();
    std::vector<SourceFile> sources;
    // INDIV2.DAT is left out, so this also shows that the list of sources need not cover the whole
    // set.
    ASSERT_TRUE(identifySources(systemFileSystem(), {dir.file("NAME2.DAT"), dir.file("MARR2.DAT")},
                                &sources));
    bool committed = false;
    ASSERT_TRUE(rotateExisting(DataDirectory(systemFileSystem(), dir.path()), sources, &committed));
    expectRotated();
}

}  // namespace
}  // namespace tolmir
