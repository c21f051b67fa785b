// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/data_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::TempDir;

TEST(DataDirectory, FindsPlainNamesWithoutRegardToCase) {
    TempDir dir;
    dir.write("name2.dat", "");
    dir.write("Indiv2.Dat", "");
    dir.makeDirectory("marr2.dat");  // a directory is not the file
    DataDirectory data(systemFileSystem(), dir.path());
    EXPECT_EQ(data.pathOf("NAME2.DAT"), dir.file("name2.dat"));
    EXPECT_EQ(data.pathOf("INDIV2.DAT"), dir.file("Indiv2.Dat"));
    EXPECT_EQ(data.pathOf("MARR2.DAT"), dir.file("marr2.dat"));  // created in NAME2.DAT's case
}

TEST(DataDirectory, ExactSpellingWinsWhenTwoDiffer) {
    if (!testing::namesAreCaseSensitive) GTEST_SKIP() << "two spellings are one file here";
    TempDir dir;
    dir.write("name2.dat", "");
    dir.write("NAME2.DAT", "");
    dir.write("Tolmir.dct", "");
    dir.write("TOLMIR.dct", "");
    DataDirectory data(systemFileSystem(), dir.path());
    EXPECT_EQ(data.pathOf("NAME2.DAT"), dir.file("NAME2.DAT"));
    EXPECT_EQ(data.pathOf("TOLMIR.DCT"), dir.file("TOLMIR.dct"));  // the first by byte order
}

// A file the system creates takes the case of the NAME2.DAT found: small only when that
// name is all small.
TEST(DataDirectory, CreatedNamesFollowTheCaseOfTheNameFile) {
    struct Case {
        const char* nameFile;  // nullptr: none
        const char* created;
    } cases[] = {
        {"name2.dat", "name2.new"},
        {"NAME2.DAT", "NAME2.NEW"},
        {"Name2.dat", "NAME2.NEW"},
        {nullptr, "NAME2.NEW"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.nameFile) dir.write(c.nameFile, "");
        DataDirectory data(systemFileSystem(), dir.path());
        EXPECT_EQ(data.pathOf("NAME2.NEW"), dir.file(c.created)) << (c.nameFile ? c.nameFile : "");
        EXPECT_EQ(data.pathOf("name2.new"), dir.file(c.created));
    }
}

TEST(DataDirectory, AMissingDirectoryGivesTheCreationCase) {
    TempDir dir;
    DataDirectory data(systemFileSystem(), dir.file("NONE/"));
    EXPECT_EQ(data.pathOf("CHANGES.LST"), dir.file("NONE/CHANGES.LST"));
}

TEST(DataDirectory, TwoSpellingsOfOneOfTheSystemsFilesAreRefusedNamingBoth) {
    if (!testing::namesAreCaseSensitive) GTEST_SKIP() << "two spellings are one file here";
    struct Case {
        std::vector<const char*> files;
        const char* named;  // nullptr: accepted
    } cases[] = {
        {{"name2.dat", "Indiv2.Dat", "MARR2.DAT", "NAME2.OLD"}, nullptr},
        {{"NAME2.DAT", "name2.dat"}, "NAME2.DAT and name2.dat are both in "},
        {{"MARR2.OLD", "Marr2.old", "marr2.old"}, "MARR2.OLD, Marr2.old and marr2.old are all in "},
        {{"TOLMIR.JNL", "tolmir.jnl"}, "TOLMIR.JNL and tolmir.jnl"},
        {{"CHANGES.LST", "changes.LST"}, "CHANGES.LST and changes.LST"},
        {{"NAME2.DAT", "NAME2.DAT.bak", "name2.da"}, nullptr},  // other names entirely
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const char* name : c.files) dir.write(name, "x");
        Status s = refuseSecondSpellings(DataDirectory(systemFileSystem(), dir.path()));
        if (!c.named) {
            EXPECT_TRUE(s) << s.message();
            continue;
        }
        EXPECT_EQ(s.code(), Status::Code::refused) << c.named;
        EXPECT_NE(s.message().find(c.named), std::string::npos) << s.message();
        EXPECT_NE(s.message().find("nothing was read or written"), std::string::npos);
    }
    // A directory of that name is no file of the system.
    TempDir dir;
    dir.write("NAME2.DAT", "x");
    dir.makeDirectory("name2.dat");
    EXPECT_TRUE(refuseSecondSpellings(DataDirectory(systemFileSystem(), dir.path())));
}

// Every file the system writes in a data directory is one of its files: a --report copy or
// a suggestion is refused there, and two spellings of one are refused at the start.
TEST(SystemFileNames, HoldEveryFileTheSystemWritesAndNoOther) {
    std::vector<std::string> written = {changeListName, prefixListName, dictionaryName, journalName,
                                        distinctListName};
    for (const char* base : rotatedBases)
        written.insert(written.end(), {datNameOf(base), newNameOf(base), oldNameOf(base)});
    for (const OwnFileNames& own : ownFiles) written.insert(written.end(), {own.name, own.pending});
    for (const std::string& name : written) {
        EXPECT_TRUE(isSystemFileName(name)) << name;
        EXPECT_TRUE(isSystemFileName(smalls(name))) << name;
    }
    EXPECT_EQ(written.size(), systemFileNames.size());
    // A generation's files live in a folder of their own, and a name is matched whole.
    for (const std::string& other :
         {generationNameOf(nameBase, 7), std::string(generationsFolderName), std::string("NAME2"),
          std::string("NAME2.DAT.1234.tmp"), std::string("XNAME2.DAT")})
        EXPECT_FALSE(isSystemFileName(other)) << other;
}

}  // namespace
}  // namespace tolmir
