// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "db/block_file_writer.h"
#include "db/layout.h"
#include "db/record_fields.h"
#include "db/record_file_reader.h"
#include "db/record_file_writer.h"
#include "testing/fault_file_system.h"
#include "testing/system_error.h"
#include "testing/temp_dir.h"
#include "util/crc32.h"

namespace tolmir {
namespace {

using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

TEST(RecordFields, NameFieldValueIsLowByteFirst) {
    Bytes record(92, 0);
    record[0] = 0xD2;
    record[1] = 0x04;
    record[72] = 0xFF;
    record[73] = 0xFF;
    EXPECT_EQ(nameFieldValue(record.data(), 1), 1234);
    EXPECT_EQ(nameFieldValue(record.data(), 73), 65535);
    EXPECT_EQ(nameFieldValue(record.data(), 3), 0);
    storeNameField(record.data(), 2, 300);
    EXPECT_EQ(record[2], 0x2C);
    EXPECT_EQ(record[3], 0x01);
}

TEST(RecordFields, IsMarkedLooksAtTheMarkByteOfEachKind) {
    Bytes individual(92, 'D');
    individual[10] = 'X';
    EXPECT_FALSE(isMarked(RecordKind::individual, individual.data()));
    individual[10] = 'D';
    EXPECT_TRUE(isMarked(RecordKind::individual, individual.data()));
    individual[10] = 'd';  // only a capital D marks
    EXPECT_FALSE(isMarked(RecordKind::individual, individual.data()));

    Bytes marriage(28, 'D');
    marriage[27] = 0;
    EXPECT_FALSE(isMarked(RecordKind::marriage, marriage.data()));
    marriage[27] = 'D';
    EXPECT_TRUE(isMarked(RecordKind::marriage, marriage.data()));
}

// Every byte before the last counts, each on its own.
TEST(RecordFields, ClearValueGroup) {
    struct Case {
        Bytes group;
        Bytes after;
    } cases[] = {
        {{0, 0, 0, 2}, {0, 0, 0, 0}}, {{2, 0, 0, 0}, {2, 0, 0, 0}}, {{0, 0, 2, 0}, {0, 0, 2, 0}},
        {{0, 0, 0, 3}, {0, 0, 0, 3}}, {{1, 0, 0, 2}, {1, 0, 0, 2}}, {{0, 0, 2}, {0, 0, 0}},
        {{0, 2, 0}, {0, 2, 0}},       {{2, 0, 0}, {2, 0, 0}},       {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 1, 0, 2}, {0, 1, 0, 2}}, {{0, 0, 1, 2}, {0, 0, 1, 2}}, {{0, 0, 2, 2}, {0, 0, 2, 2}},
        {{0, 1, 2}, {0, 1, 2}},       {{1, 0, 2}, {1, 0, 2}},
    };
    for (Case& c : cases) {
        Bytes group = c.group;
        clearValueGroup(group.data(), group.size());
        EXPECT_EQ(group, c.after);
    }
}

TEST(RecordFields, LayoutsCoverEveryNameField) {
    EXPECT_EQ(recordSize(RecordKind::individual), 92u);
    EXPECT_EQ(recordSize(RecordKind::marriage), 28u);
    EXPECT_EQ(nameFieldOffsets(RecordKind::individual).size(), 24u);
    EXPECT_EQ(nameFieldOffsets(RecordKind::marriage).size(), 5u);
    EXPECT_EQ(nameFieldOffsets(RecordKind::marriage)[4], 21u);      // bytes 22-23
    EXPECT_EQ(valueGroup3Offsets(RecordKind::individual)[2], 69u);  // bytes 70-72
}

// A record file of `count` records of `size` bytes; record r is filled with r mod 256.
std::string recordFile(const std::string& countText, std::size_t size, int records) {
    std::string text = countText;
    text.resize(10, ' ');
    std::string header = " " + text;
    header.resize(size, 'h');
    std::string file = header;
    for (int r = 1; r <= records; ++r) file += std::string(size, static_cast<char>(r % 256));
    return file;
}

TEST(RecordFileReader, ReadsTheHeaderAndEveryRecord) {
    TempDir dir;
    // A partial record at the end, an append torn off, is no record.
    dir.write("MARR2.DAT", recordFile("3", 28, 3) + std::string(27, 'p'));
    RecordFileReader reader;
    ASSERT_TRUE(reader.open(systemFileSystem(), dir.file("MARR2.DAT"), RecordKind::marriage));
    EXPECT_EQ(reader.count(), 3);
    EXPECT_EQ(std::string(reader.header().begin(), reader.header().end()),
              dir.read("MARR2.DAT").substr(0, 28));
    for (std::int32_t r = 1; r <= 3; ++r) {
        const std::uint8_t* record = nullptr;
        ASSERT_TRUE(reader.readRecord(r, &record));
        EXPECT_EQ(record[0], r);
        EXPECT_EQ(record[27], r);
    }
    const std::uint8_t* record = nullptr;
    EXPECT_EQ(reader.readRecord(4, &record).code(), Status::Code::invalid);
    EXPECT_TRUE(reader.close());
}

TEST(RecordFileReader, RefusesBadFilesNamingThem) {
    TempDir dir;
    std::string path = dir.file("INDIV2.DAT");
    struct Case {
        std::string content;  // empty: no file
        Status::Code code;
        std::string message;
    } cases[] = {
        {"", Status::Code::notFound, path + " is missing"},
        {recordFile("5", 92, 4), Status::Code::badData,
         path + " is shorter than its header says: the header counts 5 records, the file "
                "holds 4"},
        {recordFile("5", 92, 4) + std::string(91, 'x'), Status::Code::badData,
         path + " is shorter than its header says: the header counts 5 records, the file "
                "holds 4"},
        {recordFile("1", 92, 1).substr(0, 91), Status::Code::badData,
         path + " is too short to hold its header record"},
        {recordFile("-1", 92, 0), Status::Code::badData,
         path + " is damaged: its header counts -1 records"},
        {recordFile("3", 92, 5), Status::Code::badData,
         path + " holds 2 whole records beyond the 3 its header counts; its header is "
                "damaged, and a rewrite would drop them"},
        {recordFile("", 92, 1) + std::string(91, 'p'), Status::Code::badData,
         path + " holds 1 whole record beyond the 0 its header counts; its header is "
                "damaged, and a rewrite would drop them"},
    };
    for (const Case& c : cases) {
        systemFileSystem().remove(path).ignoreFailure();  // not there for the first
        if (!c.content.empty()) dir.write("INDIV2.DAT", c.content);
        RecordFileReader reader;
        Status s = reader.open(systemFileSystem(), path, RecordKind::individual);
        EXPECT_EQ(s.code(), c.code);
        EXPECT_EQ(s.message(), c.message);
    }
}

TEST(RecordFileReader, ACountOfZeroReadsNoRecord) {
    TempDir dir;
    dir.write("INDIV2.DAT", recordFile("", 92, 0) + std::string(91, 'p'));
    RecordFileReader reader;
    ASSERT_TRUE(reader.open(systemFileSystem(), dir.file("INDIV2.DAT"), RecordKind::individual));
    EXPECT_EQ(reader.count(), 0);
}

// A million individuals stream through in large blocks, read and written.
TEST(RecordFiles, AMillionRecordsStreamInLargeBlocks) {
    TempDir dir;
    constexpr int count = 1000000;
    {
        RecordFileWriter writer;
        ASSERT_TRUE(
            writer.create(systemFileSystem(), dir.file("INDIV2.DAT"), RecordKind::individual));
        std::string header = recordFile("1000000", 92, 0);
        ASSERT_TRUE(writer.writeHeader(reinterpret_cast<const std::uint8_t*>(header.data())));
        Bytes record(92);
        for (int r = 1; r <= count; ++r) {
            storeNameField(record.data(), 0, static_cast<std::uint16_t>(r));
            ASSERT_TRUE(writer.writeRecord(r, record.data()));
        }
        ASSERT_TRUE(writer.finish());
    }
    testing::FaultFileSystem fs(systemFileSystem());
    RecordFileReader reader;
    ASSERT_TRUE(reader.open(fs, dir.file("INDIV2.DAT"), RecordKind::individual));
    ASSERT_EQ(reader.count(), count);
    for (int r = 1; r <= count; ++r) {
        const std::uint8_t* record = nullptr;
        ASSERT_TRUE(reader.readRecord(r, &record));
        ASSERT_EQ(nameFieldValue(record, 1), r % 65536);
    }
    EXPECT_LT(fs.operationCount(), 1000);
}

TEST(RecordFileReader, BlocksOfRecordsHandOutEveryRecordOnceInOrder) {
    TempDir dir;
    constexpr std::int32_t count = 10000;  // a little over three blocks of 92-byte records
    std::string file = recordFile(std::to_string(count), 92, 0);
    for (std::int32_t r = 1; r <= count; ++r) {
        std::string record(92, static_cast<char>(r % 251));
        record[0] = static_cast<char>(r & 0xFF);
        record[1] = static_cast<char>(r >> 8);
        file += record;
    }
    dir.write("INDIV2.DAT", file);
    testing::FaultFileSystem fs(systemFileSystem());
    RecordFileReader reader;
    ASSERT_TRUE(reader.open(fs, dir.file("INDIV2.DAT"), RecordKind::individual));
    std::int32_t calls = 0;
    for (std::int32_t r = 1; r <= count;) {
        const std::uint8_t* records = nullptr;
        std::int32_t n = 0;
        ASSERT_TRUE(reader.readRecords(r, &records, &n));
        ASSERT_GE(n, 1);
        ASSERT_LE(r + n - 1, count);
        for (std::int32_t k = 0; k < n; ++k) {
            const std::uint8_t* record = records + static_cast<std::size_t>(k) * 92;
            ASSERT_EQ(nameFieldValue(record, 1), r + k);
            ASSERT_EQ(record[91], (r + k) % 251);
        }
        r += n;
        ++calls;
    }
    EXPECT_EQ(calls, 4);
    // A record from the middle of the block in hand starts the run there.
    const std::uint8_t* records = nullptr;
    std::int32_t n = 0;
    ASSERT_TRUE(reader.readRecords(9000, &records, &n));
    EXPECT_EQ(nameFieldValue(records, 1), 9000);
    EXPECT_EQ(n, count - 9000 + 1);

    // Handed over instead of lent, the same records come in the same blocks, and changing
    // them changes nothing that is read next; from the middle of a block, as a copy.
    std::vector<std::uint8_t> block;
    calls = 0;
    for (std::int32_t r = 1; r <= count;) {
        ASSERT_TRUE(reader.takeRecords(r, &block, &n));
        ASSERT_GE(n, 1);
        ASSERT_EQ(block.size(), static_cast<std::size_t>(n) * 92);
        for (std::int32_t k = 0; k < n; ++k) {
            std::uint8_t* record = block.data() + static_cast<std::size_t>(k) * 92;
            ASSERT_EQ(nameFieldValue(record, 1), r + k);
            ASSERT_EQ(record[91], (r + k) % 251);
            record[91] = 0xEE;
        }
        r += n;
        ++calls;
    }
    EXPECT_EQ(calls, 4);
    ASSERT_TRUE(reader.takeRecords(2, &block, &n));
    EXPECT_EQ(nameFieldValue(block.data(), 1), 2);
    EXPECT_EQ(block[91], 2);
    ASSERT_TRUE(reader.takeRecords(3, &block, &n));
    EXPECT_EQ(nameFieldValue(block.data(), 1), 3);
    EXPECT_EQ(block.size(), static_cast<std::size_t>(n) * 92);
}

// Small writes are gathered, large ones go straight to the file, and every byte lands
// where its offset says, whatever the order.
// The size and CRC-32 summed while writing stand for the file only when it was written
// front to back; any other file must be read back for them.
TEST(BlockFileWriter, WritesOfEverySizeLandWhereTheirOffsetsSay) {
    const struct {
        const char* what;
        std::vector<std::pair<std::uint64_t, std::size_t>> writes;  // offset, bytes
        bool summed;
        bool completedFirst;
    } cases[] = {
        {"small and contiguous", {{0, 10}, {10, 1000}, {1010, 5}}, true, false},
        {"one large", {{0, 3 * BlockFileWriter::blockBytes + 7}}, true, true},
        {"large after small",
         {{0, 100}, {100, BlockFileWriter::blockBytes}, {262244, 3}},
         true,
         false},
        {"out of order",
         {{500000, 20}, {0, 20}, {20, BlockFileWriter::blockBytes / 2}},
         false,
         false},
        {"overwriting", {{0, 300000}, {1000, 10}, {299990, 20}}, false, true},
        {"header last", {{21, 5000}, {0, 21}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        BlockFileWriter writer;
        ASSERT_TRUE(writer.create(systemFileSystem(), dir.file("X.NEW")));
        std::string expected;
        int fill = 0;
        for (const auto& [offset, n] : c.writes) {
            std::string data;
            for (std::size_t k = 0; k < n; ++k) data += static_cast<char>('a' + (fill++ % 26));
            if (expected.size() < offset + n) expected.resize(offset + n, '\0');
            expected.replace(offset, n, data);
            ASSERT_TRUE(writer.write(offset, data.data(), n));
        }
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        if (c.completedFirst) {
            ASSERT_TRUE(writer.complete());
            EXPECT_FALSE(writer.contentSum(&size, &crc)) << "not yet synced";
        }
        ASSERT_TRUE(writer.finish());
        EXPECT_TRUE(dir.read("X.NEW") == expected);
        ASSERT_EQ(writer.contentSum(&size, &crc), c.summed);
        if (c.summed) {
            EXPECT_EQ(size, expected.size());
            EXPECT_EQ(crc, crc32(0, expected.data(), expected.size()));
        }
    }
}

// A large file is handed to the disk while it is written, in pieces that follow one
// another, and still synced at the end.
TEST(BlockFileWriter, LargeFilesStartWritingBackAsTheyGrow) {
    TempDir dir;
    testing::FaultFileSystem fs(systemFileSystem());
    RecordFileWriter writer;
    ASSERT_TRUE(writer.create(fs, dir.file("INDIV2.NEW"), RecordKind::individual));
    Bytes record(92, 'r');
    ASSERT_TRUE(writer.writeHeader(record.data()));
    constexpr std::int32_t count = 200000;  // 18.4 MB
    for (std::int32_t r = 1; r <= count; ++r) ASSERT_TRUE(writer.writeRecord(r, record.data()));
    ASSERT_TRUE(writer.finish());
    ASSERT_EQ(fs.writebacks().size(), 2u);
    std::uint64_t next = 0;
    for (const std::string& w : fs.writebacks()) {
        std::uint64_t offset = 0;
        std::uint64_t n = 0;
        ASSERT_EQ(std::sscanf(w.c_str() + dir.file("INDIV2.NEW").size(), " %" SCNu64 " %" SCNu64,
                              &offset, &n),
                  2)
            << w;
        EXPECT_EQ(offset, next);
        EXPECT_GE(n, BlockFileWriter::writebackBytes);
        next = offset + n;
    }
    EXPECT_EQ(fs.operations().back(), "close " + dir.file("INDIV2.NEW"));
    EXPECT_EQ(fs.operations()[fs.operations().size() - 2], "sync " + dir.file("INDIV2.NEW"));
    EXPECT_EQ(dir.read("INDIV2.NEW"), std::string(92u * (count + 1), 'r'));
}

TEST(RecordFileWriter, CopiesTheHeaderAndPlacesRecordsByNumber) {
    TempDir dir;
    RecordFileWriter writer;
    ASSERT_TRUE(writer.create(systemFileSystem(), dir.file("MARR2.NEW"), RecordKind::marriage));
    Bytes header(28, 'h'), one(28, 1), two(28, 2);
    ASSERT_TRUE(writer.writeHeader(header.data()));
    ASSERT_TRUE(writer.writeRecord(2, two.data()));
    ASSERT_TRUE(writer.writeRecord(1, one.data()));
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(dir.read("MARR2.NEW"),
              std::string(28, 'h') + std::string(28, '\1') + std::string(28, '\2'));
}

TEST(RecordFileWriter, AFailedWriteLeavesNoPartialFile) {
    TempDir dir;
    testing::FaultFileSystem fs(systemFileSystem());
    auto writeFile = [&]() {
        RecordFileWriter writer;
        Status s = writer.create(fs, dir.file("INDIV2.NEW"), RecordKind::individual);
        Bytes record(92, 'r');
        if (s) s = writer.writeHeader(record.data());
        for (std::int32_t r = 1; s && r <= 10000; ++r) s = writer.writeRecord(r, record.data());
        if (s) s = writer.finish();
        if (!s) writer.abandon();
        return s;
    };
    fs.failAt(0);
    ASSERT_TRUE(writeFile());
    long operations = fs.operationCount();
    ASSERT_TRUE(systemFileSystem().remove(dir.file("INDIV2.NEW")));
    for (long k = 1; k <= operations; ++k) {
        fs.failAt(k, EIO);
        EXPECT_FALSE(writeFile()) << k;
        EXPECT_FALSE(dir.exists("INDIV2.NEW")) << k;
    }
    fs.shortWriteAt(3);
    Status s = writeFile();
    EXPECT_EQ(s.message(),
              "cannot write " + dir.file("INDIV2.NEW") + ": " + testing::systemReason(ENOSPC));
    EXPECT_FALSE(dir.exists("INDIV2.NEW"));
}

}  // namespace
}  // namespace tolmir
