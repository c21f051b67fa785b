// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "db/layout.h"
#include "db/name_file_reader.h"
#include "db/name_file_writer.h"
#include "db/record_count.h"
#include "testing/fault_file_system.h"
#include "testing/temp_dir.h"

namespace tolmir {
namespace {

using testing::TempDir;

// A name record: links, then the 17-byte field exactly as given (padded with zeros).
std::string nameRecord(std::string field, std::uint16_t left = 0, std::uint16_t right = 0) {
    field.resize(17, '\0');
    std::string r;
    r += static_cast<char>(left & 0xFF);
    r += static_cast<char>(left >> 8);
    r += field;
    r += static_cast<char>(right & 0xFF);
    r += static_cast<char>(right >> 8);
    return r;
}

std::string nameFile(const std::string& countText, const std::vector<std::string>& fields) {
    std::string text = countText;
    text.resize(10, ' ');
    std::string file = " " + text + std::string(10, ' ');
    for (const auto& f : fields) file += nameRecord(f, 3, 4);
    return file;
}

Status readAll(FileSystem& fs, const std::string& path, std::vector<std::string>* names) {
    NameFileReader reader;
    Status s = reader.open(fs, path);
    if (!s) return s;
    names->clear();
    std::string name;
    while (reader.namesRead() < reader.count()) {
        s = reader.next(&name);
        if (!s) return s;
        names->push_back(name);
    }
    return reader.close();
}

TEST(NameFileReader, CutsEachNameBeforeItsFirstZeroByte) {
    TempDir dir;
    std::string seventeen = "ABCDEFGHIJKLMNOPQ";
    dir.write("NAME2.DAT", nameFile("4", {"Name", seventeen, std::string("Smith\0junk", 10),
                                          std::string("\0XYZ", 4)}));
    std::vector<std::string> names;
    ASSERT_TRUE(readAll(systemFileSystem(), dir.file("NAME2.DAT"), &names));
    EXPECT_EQ(names, (std::vector<std::string>{"Name", seventeen, "Smith", ""}));
}

TEST(NameFileReader, ReadsOnlyAsManyNamesAsTheCountSays) {
    TempDir dir;
    dir.write("ZERO.DAT", nameFile("0", {"Name", "Smith"}));
    dir.write("TWO.DAT", nameFile("2", {"Name", "Smith", "Jones"}));
    std::vector<std::string> names;
    ASSERT_TRUE(readAll(systemFileSystem(), dir.file("ZERO.DAT"), &names));
    EXPECT_TRUE(names.empty());
    ASSERT_TRUE(readAll(systemFileSystem(), dir.file("TWO.DAT"), &names));
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Smith"}));
}

TEST(NameFileReader, StreamsManyNames) {
    TempDir dir;
    std::vector<std::string> fields;
    for (int i = 0; i < 65535; ++i) fields.push_back("N" + std::to_string(i));
    dir.write("NAME2.DAT", nameFile("65535", fields));
    testing::FaultFileSystem counting(systemFileSystem());
    std::vector<std::string> names;
    ASSERT_TRUE(readAll(counting, dir.file("NAME2.DAT"), &names));
    EXPECT_EQ(names, fields);
    EXPECT_LT(counting.operationCount(), 20);  // read in blocks, not record by record
}

TEST(NameFileReader, RefusesBadFilesNamingThem) {
    TempDir dir;
    std::string path = dir.file("NAME2.DAT");
    struct Case {
        std::string content;
        std::string message;
    } cases[] = {
        {nameFile("65536", {}),
         path + " counts 65536 names in its header, more than the 65,535 that name numbers can "
                "reach"},
        {nameFile("3", {"Name", "Smith"}),
         path + " ends before its last name: its header counts 3 names, the file holds 2"},
        {nameFile("1", {}), path + " ends before its last name: its header counts 1 names, "
                                   "the file holds 0"},
        {nameFile("-2", {}), path + " is damaged: its header counts -2 names"},
        {" 1  ", path + " is too short to hold its header record"},
    };
    for (const Case& c : cases) {
        dir.write("NAME2.DAT", c.content);
        NameFileReader reader;
        Status s = reader.open(systemFileSystem(), path);
        EXPECT_EQ(s.code(), Status::Code::badData);
        EXPECT_EQ(s.message(), c.message);
    }
}

// Cut at every length, a file is either read whole or refused: never a read past the end.
TEST(NameFileReader, TruncatedAtEveryLengthIsReadWholeOrRefused) {
    TempDir dir;
    std::string whole = nameFile("3", {"Name", "ABCDEFGHIJKLMNOPQ", "Smith"});
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        dir.write("NAME2.DAT", whole.substr(0, length));
        std::vector<std::string> names;
        Status s = readAll(systemFileSystem(), dir.file("NAME2.DAT"), &names);
        if (length == whole.size()) {
            EXPECT_TRUE(s) << s.message();
            EXPECT_EQ(names.size(), 3u);
        } else {
            EXPECT_EQ(s.code(), Status::Code::badData) << length;
            EXPECT_NE(s.message().find(dir.file("NAME2.DAT")), std::string::npos);
        }
    }
}

TEST(NameFileReader, ShrinkingWhileReadIsRefusedNotOverrun) {
    TempDir dir;
    std::vector<std::string> fields(20000, "Name");
    dir.write("NAME2.DAT", nameFile("20000", fields));
    NameFileReader reader;
    ASSERT_TRUE(reader.open(systemFileSystem(), dir.file("NAME2.DAT")));
    dir.write("NAME2.DAT", nameFile("1", {"Name"}));
    std::string name;
    Status s;
    while (s && reader.namesRead() < reader.count()) s = reader.next(&name);
    EXPECT_EQ(s.code(), Status::Code::badData);
}

TEST(NameFileWriter, WritesRecordsAtTheirNumbersAndTheHeaderLast) {
    TempDir dir;
    testing::FaultFileSystem fs(systemFileSystem());
    NameFileWriter writer;
    ASSERT_TRUE(writer.create(fs, dir.file("NAME2.NEW")));
    ASSERT_TRUE(writer.writeName(2, "Adams   ", 0, 0));
    ASSERT_TRUE(writer.writeName(1, "Name", 2, 3));
    ASSERT_TRUE(writer.writeName(3, "ABCDEFGHIJKLMNOPQRS", 0x1234, 0xFFFF));
    ASSERT_TRUE(writer.finish(3));
    EXPECT_EQ(fs.operations().back(), "close " + dir.file("NAME2.NEW"));
    EXPECT_EQ(fs.operations()[fs.operations().size() - 2], "sync " + dir.file("NAME2.NEW"));

    std::string expected = formatNameHeader(3) + nameRecord("Name", 2, 3) + nameRecord("Adams") +
                           nameRecord("ABCDEFGHIJKLMNOPQ", 0x1234, 0xFFFF);
    EXPECT_EQ(dir.read("NAME2.NEW"), expected);
    // A five-letter name: bytes 3 to 7, then zeros to byte 19.
    std::string adams = dir.read("NAME2.NEW").substr(42, 21);
    EXPECT_EQ(adams.substr(2, 17), std::string("Adams") + std::string(12, '\0'));

    std::vector<std::string> names;
    ASSERT_TRUE(readAll(systemFileSystem(), dir.file("NAME2.NEW"), &names));
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Adams", "ABCDEFGHIJKLMNOPQ"}));
}

TEST(NameFileWriter, TheHeaderOf1234NamesByteForByte) {
    TempDir dir;
    NameFileWriter writer;
    ASSERT_TRUE(writer.create(systemFileSystem(), dir.file("NAME2.NEW")));
    for (std::int32_t k = 1; k <= 1234; ++k) ASSERT_TRUE(writer.writeName(k, "Name", 0, 0));
    ASSERT_TRUE(writer.finish(1234));
    std::string file = dir.read("NAME2.NEW");
    ASSERT_EQ(file.size(), 1235u * 21);
    EXPECT_EQ(file.substr(0, 21), " 1234" + std::string(5, ' ') + " 0" + std::string(9, ' '));
    NameFileReader reader;
    ASSERT_TRUE(reader.open(systemFileSystem(), dir.file("NAME2.NEW")));
    EXPECT_EQ(reader.count(), 1234);
}

// Whichever operation fails, the writer reports it and, abandoned, leaves no file behind.
TEST(NameFileWriter, AFailedWriteLeavesNoPartialFile) {
    TempDir dir;
    testing::FaultFileSystem fs(systemFileSystem());
    auto writeFile = [&]() {
        NameFileWriter writer;
        Status s = writer.create(fs, dir.file("NAME2.NEW"));
        for (std::int32_t k = 1; s && k <= 30000; ++k) s = writer.writeName(k, "Name", 0, 0);
        if (s) s = writer.finish(30000);
        if (!s) writer.abandon();
        return s;
    };
    fs.failAt(0);
    ASSERT_TRUE(writeFile());
    long operations = fs.operationCount();
    ASSERT_TRUE(systemFileSystem().remove(dir.file("NAME2.NEW")));
    for (long k = 1; k <= operations; ++k) {
        dir.write("NAME2.DAT", "kept");
        fs.failAt(k, ENOSPC);
        Status s = writeFile();
        EXPECT_FALSE(s) << k;
        EXPECT_NE(s.message().find(dir.file("NAME2.NEW")), std::string::npos) << s.message();
        EXPECT_FALSE(dir.exists("NAME2.NEW")) << k;
        EXPECT_EQ(dir.read("NAME2.DAT"), "kept");
    }
    fs.shortWriteAt(2);
    EXPECT_FALSE(writeFile());
    EXPECT_FALSE(dir.exists("NAME2.NEW"));
}

TEST(NameFileWriter, AnUnfinishedWriterRemovesItsFile) {
    TempDir dir;
    {
        NameFileWriter writer;
        ASSERT_TRUE(writer.create(systemFileSystem(), dir.file("NAME2.NEW")));
        ASSERT_TRUE(writer.writeName(1, "Name", 0, 0));
    }
    EXPECT_FALSE(dir.exists("NAME2.NEW"));
}

TEST(NameFileWriter, RefusesNameNumbersOutsideTheFile) {
    TempDir dir;
    NameFileWriter writer;
    ASSERT_TRUE(writer.create(systemFileSystem(), dir.file("NAME2.NEW")));
    EXPECT_EQ(writer.writeName(0, "Name", 0, 0).code(), Status::Code::invalid);
    EXPECT_EQ(writer.writeName(65536, "Name", 0, 0).code(), Status::Code::invalid);
}

}  // namespace
}  // namespace tolmir
