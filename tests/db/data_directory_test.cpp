#include "db/data_directory.h"

#include <gtest/gtest.h>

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
    if (!testing::kNamesAreCaseSensitive) GTEST_SKIP() << "two spellings are one file here";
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

}  // namespace
}  // namespace tolmir
