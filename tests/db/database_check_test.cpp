// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/database_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/layout.h"
#include "testing/temp_dir.h"
#include "util/file_system.h"

namespace tolmir {
namespace {

using CheckTempDir = testing::TempDir;

void writeFile(const std::string& path, const std::string& bytes) {
    std::unique_ptr<File> file;
    ASSERT_TRUE(systemFileSystem().create(path, &file).isOk());
    ASSERT_TRUE(file->append(bytes.data(), bytes.size()).isOk());
    ASSERT_TRUE(file->close().isOk());
}

std::string twoBytes(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string header(long count, std::size_t recordSize) {
    std::string text = " " + std::to_string(count);
    text.resize(10, ' ');
    text += " 0" + std::string(9, ' ');
    text.resize(recordSize, '\x07');
    return text;
}

struct NameRecord {
    unsigned left;
    std::string field;  // up to 17 bytes, padded with 0
    unsigned right;
};

// A database that the check finds sound, which each case then breaks in one place.
struct Database {
    long nameHeader = 4;
    // NAME at the root, BROWN left of it with ADAMS below, SMITH to its right.
    std::vector<NameRecord> names = {
        {2, "NAME", 3}, {4, "BROWN", 0}, {0, "SMITH", 0}, {0, "ADAMS", 0}};
    long individualHeader = 2;
    std::vector<std::string> individuals;
    long marriageHeader = 1;
    std::vector<std::string> marriages;
    std::string nameFileName = "NAME2.DAT";
    std::string individualFileName = "INDIV2.DAT";
    std::string marriageFileName = "MARR2.DAT";
    std::string nameFileTail;

    Database() {
        individuals.assign(2, std::string(layout::individualRecordSize, '\0'));
        setField(individuals[0], 0, 2);
        setField(individuals[0], 15, 3);
        setField(individuals[1], 72, 4);
        marriages.assign(1, std::string(layout::marriageRecordSize, '\0'));
        setField(marriages[0], 10, 2);
        setField(marriages[0], 21, 3);
    }

    static void setField(std::string& record, std::size_t offset, unsigned value) {
        record.replace(offset, 2, twoBytes(value));
    }

    void write(const std::string& dir) const {
        std::string bytes = header(nameHeader, layout::nameRecordSize);
        for (const NameRecord& n : names) {
            std::string field = n.field;
            field.resize(layout::nameFieldLength, '\0');
            bytes += twoBytes(n.left) + field + twoBytes(n.right);
        }
        writeFile(dir + nameFileName, bytes + nameFileTail);
        bytes = header(individualHeader, layout::individualRecordSize);
        for (const std::string& r : individuals) bytes += r;
        if (!individualFileName.empty()) writeFile(dir + individualFileName, bytes);
        bytes = header(marriageHeader, layout::marriageRecordSize);
        for (const std::string& r : marriages) bytes += r;
        if (!marriageFileName.empty()) writeFile(dir + marriageFileName, bytes);
    }
};

class DatabaseCheckTest : public ::testing::Test {
  protected:
    CheckReport check(const Database& db) {
        db.write(dir_.path());
        CheckReport report;
        Status s = checkDatabase(systemFileSystem(), dir_.path(), &report);
        EXPECT_TRUE(s.isOk()) << s.message();
        return report;
    }
    static std::string allFindings(const CheckReport& report) { return formatCheckReport(report); }

    CheckTempDir dir_;
};

TEST_F(DatabaseCheckTest, HandBuiltDatabaseIsSound) {
    CheckReport report = check(Database());
    EXPECT_TRUE(report.sound) << allFindings(report);
    EXPECT_EQ(report.problemCount, 0);
    EXPECT_EQ(report.warningCount, 0);
    EXPECT_EQ(report.nameCount, 4);
    EXPECT_EQ(report.individualCount, 2);
    EXPECT_EQ(report.marriageCount, 1);
    EXPECT_NE(report.summary.find("sound"), std::string::npos);
}

struct BrokenCase {
    const char* what;
    std::function<void(Database&)> breakIt;
    const char* finding;
};

class BrokenDatabaseTest : public DatabaseCheckTest,
                           public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenDatabaseTest, ReportsTheFinding) {
    Database db;
    GetParam().breakIt(db);
    CheckReport report = check(db);
    EXPECT_FALSE(report.sound);
    EXPECT_NE(allFindings(report).find(GetParam().finding), std::string::npos)
        << "expected: " << GetParam().finding << "\ngot:\n"
        << allFindings(report);
}

const BrokenCase brokenCases[] = {
    {"NameCountLargerThanFile", [](Database& db) { db.nameHeader = 5; },
     "NAME2.DAT: the header count 5 needs 126 bytes, the file has 105"},
    {"NameCountAbove65535", [](Database& db) { db.nameHeader = 70000; },
     "NAME2.DAT: the header count 70000 is above 65535"},
    {"NegativeNameCount", [](Database& db) { db.nameHeader = -3; },
     "NAME2.DAT: the header count -3 is negative"},
    {"LinkOutOfRange", [](Database& db) { db.names[2].right = 9; },
     "NAME2.DAT: name 3 has a right link to 9, above the name count 4"},
    {"Cycle", [](Database& db) { db.names[3].left = 1; },
     "NAME2.DAT: name 1 is reached twice (again by the left link of name 4)"},
    {"SelfLink", [](Database& db) { db.names[2].left = 3; }, "NAME2.DAT: name 3 is reached twice"},
    {"NameReachedTwice", [](Database& db) { db.names[2].left = 4; },
     "NAME2.DAT: name 4 is reached twice"},
    {"NameUnreachable", [](Database& db) { db.names[1].left = 0; },
     "NAME2.DAT: name 4 is not reached from name number 1"},
    {"InOrderWalkOutOfOrder", [](Database& db) { db.names[3].field = "ZED"; },
     "the in-order walk reaches name 2 \"BROWN\" after name 4 \"ZED\", which sorts after it"},
    {"IndividualFieldAboveCount",
     [](Database& db) { Database::setField(db.individuals[0], 15, 300); },
     "INDIV2.DAT record 1 field at byte 16 names 300, above the name count 4"},
    {"LastIndividualField", [](Database& db) { Database::setField(db.individuals[1], 72, 5); },
     "INDIV2.DAT record 2 field at byte 73 names 5, above the name count 4"},
    {"MarriageFieldAboveCount", [](Database& db) { Database::setField(db.marriages[0], 21, 5); },
     "MARR2.DAT record 1 field at byte 22 names 5, above the name count 4"},
    {"ShortIndividualFile", [](Database& db) { db.individualHeader = 3; },
     "INDIV2.DAT: the header count 3 needs 368 bytes, the file has 276"},
    {"ShortMarriageFile", [](Database& db) { db.marriages.clear(); },
     "MARR2.DAT: the header count 1 needs 56 bytes, the file has 28"},
    {"MissingMarriageFile", [](Database& db) { db.marriageFileName.clear(); },
     "MARR2.DAT: missing from"},
    {"MissingIndividualFile", [](Database& db) { db.individualFileName.clear(); },
     "INDIV2.DAT: missing from"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BrokenDatabaseTest, ::testing::ValuesIn(brokenCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.what); });

// What a writer of the record files would know of them: the header count, the length,
// the records marked "D" and the highest name field of the others.
WrittenRecordFile writtenFacts(long count, const std::vector<std::string>& records,
                               std::size_t recordSize, std::size_t markOffset,
                               const std::size_t* fields, std::size_t fieldCount) {
    WrittenRecordFile w;
    w.count = count;
    w.size = (records.size() + 1) * recordSize;
    w.highestField = 0;
    for (std::size_t r = 0; r < records.size() && long(r) < count; ++r) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(records[r].data());
        if (bytes[markOffset] == 'D') {
            ++w.marked;
            continue;
        }
        for (std::size_t f = 0; f < fieldCount; ++f)
            w.highestField = std::max<unsigned long>(
                w.highestField, bytes[fields[f]] | (bytes[fields[f] + 1] << 8));
    }
    return w;
}

// The check of files just written answers from what their writers know; every finding,
// count and summary must be the one that reading the files gives.
TEST_F(DatabaseCheckTest, WhatTheWritersKnowGivesTheReportOfReadingTheFiles) {
    std::vector<BrokenCase> cases(std::begin(brokenCases), std::end(brokenCases));
    cases.push_back({"Sound", [](Database&) {}, ""});
    cases.push_back({"MarkedRecords",
                     [](Database& db) {
                         db.individuals[1][layout::individualMarkOffset] = 'D';
                         Database::setField(db.individuals[1], 72, 900);
                         db.marriages[0][layout::marriageMarkOffset] = 'D';
                         db.names[2].right = 9;
                     },
                     ""});
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Database db;
        c.breakIt(db);
        CheckTempDir dir;
        db.write(dir.path());
        const DatabaseFiles files = {dir.path() + db.nameFileName,
                                     dir.path() + db.individualFileName,
                                     dir.path() + db.marriageFileName};
        const WrittenRecordFile written[2] = {
            writtenFacts(db.individualHeader, db.individuals, layout::individualRecordSize,
                         layout::individualMarkOffset, layout::individualNameFields,
                         std::size(layout::individualNameFields)),
            writtenFacts(db.marriageHeader, db.marriages, layout::marriageRecordSize,
                         layout::marriageMarkOffset, layout::marriageNameFields,
                         std::size(layout::marriageNameFields))};
        CheckReport read, known;
        ASSERT_TRUE(checkDatabaseFiles(systemFileSystem(), files, &read));
        ASSERT_TRUE(checkDatabaseFiles(systemFileSystem(), files, &known, written));
        EXPECT_EQ(formatCheckReport(known), formatCheckReport(read));
        EXPECT_EQ(known.sound, read.sound);
        EXPECT_EQ(known.individualCount, read.individualCount);
        EXPECT_EQ(known.marriageCount, read.marriageCount);
    }
}

TEST_F(DatabaseCheckTest, ToleratesWhatTheReaderIgnores) {
    Database db;
    // A deleted record may name anything.
    Database::setField(db.individuals[1], 0, 65535);
    db.individuals[1][layout::individualMarkOffset] = 'D';
    db.marriages[0][layout::marriageMarkOffset] = 'D';
    Database::setField(db.marriages[0], 10, 999);
    // A 17-byte name without a 0, and bytes after the first 0 of a field.
    db.names[2].field = "SMITHSONIANWORTHY";
    db.names[3].field = std::string("ADAMS\0ZZZZ", 10);
    // Whole extra records after the counted ones are never read.
    db.nameFileTail = std::string(2 * layout::nameRecordSize, '\xFF');
    db.nameFileName = "name2.dat";
    db.individualFileName = "Indiv2.Dat";
    CheckReport report = check(db);
    EXPECT_TRUE(report.sound) << allFindings(report);
    EXPECT_EQ(report.warningCount, 0) << allFindings(report);
}

TEST_F(DatabaseCheckTest, LengthNotWholeRecordsIsOnlyAWarning) {
    Database db;
    db.nameFileTail = "xyz";
    CheckReport report = check(db);
    EXPECT_TRUE(report.sound);
    ASSERT_EQ(report.warningCount, 1);
    EXPECT_EQ(report.findings[0].kind, CheckFinding::Kind::warning);
    EXPECT_NE(report.findings[0].text.find("not a whole number of 21-byte records"),
              std::string::npos);
}

TEST_F(DatabaseCheckTest, RecordsBeyondTheCountAreAProblem) {
    // A header that no longer counts its records (here: 0 of 2) would lose them on a rewrite.
    Database db;
    db.individualHeader = 0;
    CheckReport report = check(db);
    EXPECT_FALSE(report.sound) << allFindings(report);
    ASSERT_EQ(report.problemCount, 1) << allFindings(report);
    EXPECT_NE(report.findings[0].text.find(
                  "INDIV2.DAT holds 2 whole records beyond the 0 its header counts"),
              std::string::npos)
        << report.findings[0].text;
}

TEST_F(DatabaseCheckTest, EqualNamesMayFollowEachOther) {
    Database db;
    db.names[3].field = "brown";  // the same name as its parent, other capitals
    CheckReport report = check(db);
    EXPECT_TRUE(report.sound) << allFindings(report);
}

TEST_F(DatabaseCheckTest, ListsAtMostFiftyFindingsButCountsAll) {
    Database db;
    db.nameHeader = 200;
    db.names.resize(200, {0, "JONES", 0});  // names 5 to 200 hang on nothing
    CheckReport report = check(db);
    EXPECT_FALSE(report.sound);
    EXPECT_EQ(report.problemCount, 196);
    EXPECT_EQ(report.findings.size(), maxListedFindings);
    EXPECT_NE(formatCheckReport(report).find("... and 146 more findings"), std::string::npos);
}

TEST_F(DatabaseCheckTest, LongChainIsWalkedWithoutRecursion) {
    // 65535 names, each the right child of the one before: the deepest tree there can be.
    Database db;
    db.nameHeader = layout::maxNameCount;
    db.names.clear();
    for (long k = 1; k <= layout::maxNameCount; ++k) {
        char text[17];
        std::snprintf(text, sizeof text, "N%06ld", k);
        unsigned next = k < layout::maxNameCount ? static_cast<unsigned>(k + 1) : 0;
        db.names.push_back({0, k == 1 ? "NAME" : text, next});
    }
    db.names[1].field = "NAMF";  // keeps the chain in order after the root
    for (long k = 2; k < 10; ++k) db.names[k].field = "NAMF" + std::to_string(k);
    CheckReport report = check(db);
    EXPECT_FALSE(report.sound);
    // Only the order fails: N000011 sorts before NAMF9.
    EXPECT_EQ(report.problemCount, 1) << allFindings(report);
}

// Arbitrary bytes must give findings, never a hang or a read past the buffers.
TEST_F(DatabaseCheckTest, GarbageNameFilesEndWithFindings) {
    std::uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(state >> 33);
    };
    for (int round = 0; round < 20; ++round) {
        Database db;
        std::size_t count = 1 + next() % 300;
        db.nameHeader = static_cast<long>(count);
        db.names.clear();
        for (std::size_t k = 0; k < count; ++k) {
            std::string field(17, '\0');
            for (char& c : field) c = static_cast<char>(next());
            // Links mostly in range, so that cycles and shared children are common.
            unsigned limit = round % 2 ? 65536u : static_cast<unsigned>(count + 1);
            db.names.push_back({next() % limit, field, next() % limit});
        }
        CheckReport report = check(db);
        EXPECT_LE(report.findings.size(), maxListedFindings);
    }
}

TEST_F(DatabaseCheckTest, EveryTruncationOfTheFilesIsReported) {
    Database db;
    db.write(dir_.path());
    for (const char* name : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"}) {
        std::string path = dir_.path() + name;
        std::uintmax_t full = std::filesystem::file_size(path);
        for (std::uintmax_t length = 0; length < full; ++length) {
            db.write(dir_.path());
            std::filesystem::resize_file(path, length);
            CheckReport report;
            ASSERT_TRUE(checkDatabase(systemFileSystem(), dir_.path(), &report).isOk());
            EXPECT_FALSE(report.sound) << name << " cut to " << length;
        }
    }
}

TEST_F(DatabaseCheckTest, MissingDirectoryFailsTheCheck) {
    CheckReport report;
    Status s = checkDatabase(systemFileSystem(), dir_.path() + "absent/", &report);
    EXPECT_FALSE(s.isOk());
}

TEST_F(DatabaseCheckTest, AbsentNameFileIsAProblem) {
    Database db;
    db.nameFileName = "OTHER.DAT";
    CheckReport report = check(db);
    EXPECT_FALSE(report.sound);
    EXPECT_NE(allFindings(report).find("NAME2.DAT: missing from"), std::string::npos);
}

}  // namespace
}  // namespace tolmir
