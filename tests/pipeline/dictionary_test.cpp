// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/dictionary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "db/change_list.h"
#include "record_files_fixture.h"
#include "testing/fault_file_system.h"
#include "util/file_system.h"

namespace tolmir {
namespace {

using testing::PipelineTest;

std::vector<std::string> namesOf(const NameTable& table) {
    std::vector<std::string> names;
    NameEntry e;
    for (std::int32_t i = 1; i <= table.nameCount(); ++i) {
        table.get(i, &e);
        names.push_back(std::string(e.name.begin(), e.name.end()));
    }
    return names;
}

std::vector<std::string> padded(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names) {
        const NameText t = paddedName(n);
        out.push_back(std::string(t.begin(), t.end()));
    }
    return out;
}

struct DictionaryCase {
    const char* what;
    std::vector<std::string> table;  // in table order
    std::vector<std::string> lines;  // in file order
    std::vector<std::string> expected;
};

class DictionaryCaseTest : public PipelineTest,
                           public ::testing::WithParamInterface<DictionaryCase> {};

TEST_P(DictionaryCaseTest, Respells) {
    const DictionaryCase& c = GetParam();
    NameTable table = makeTable(c.table);
    applyDictionary(Dictionary(c.lines), table);
    EXPECT_EQ(namesOf(table), padded(c.expected)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DictionaryCaseTest,
    ::testing::Values(
        DictionaryCase{
            "case-only respelling", {"Brown", "Macdonald"}, {"MacDonald"}, {"Brown", "MacDonald"}},
        DictionaryCase{"a later line wins",
                       {"Macdonald"},
                       {"MacDonald", "MACDONALD", "Macdonald"},
                       {"Macdonald"}},
        DictionaryCase{"empty lines are skipped", {"Smith"}, {"", "SMITH", ""}, {"SMITH"}},
        DictionaryCase{"a line matching nothing is ignored", {"Smith"}, {"Jones"}, {"Smith"}},
        DictionaryCase{"only the first entry in table order",
                       {"Brown", "Smith", "SMITH", "smith"},
                       {"SmItH"},
                       {"Brown", "SmItH", "SMITH", "smith"}},
        DictionaryCase{"the first entry again for a later line",
                       {"Smith", "SMITH"},
                       {"SMITH", "smith"},
                       {"smith", "SMITH"}},
        DictionaryCase{"a long line is used as its first 16 characters",
                       {"ABCDEFGHIJKLMNOP"},
                       {"AbcdefghijklmnopQRST"},
                       {"Abcdefghijklmnop"}},
        DictionaryCase{"a leading blank finds only a name that begins with one",
                       {"Smith", " SMITH"},
                       {" Smith"},
                       {"Smith", " Smith"}},
        DictionaryCase{"a name of 16 letters and a prefix of it differ",
                       {"Vanderbergh", "VANDERBERGHAMPTO"},
                       {"VanDerBergh"},
                       {"VanDerBergh", "VANDERBERGHAMPTO"}},
        DictionaryCase{"bytes above 127 compare as they are",
                       {"M\x9aller", "M\x81LLER"},
                       {"M\x9aLLER"},
                       {"M\x9aLLER", "M\x81LLER"}}));

// The table is searched once per line, from its first entry, for the first name equal
// to the line without regard to case: the store's own search gives the reference.
TEST_F(PipelineTest, DictionaryGivesWhatSearchingEachLineGives) {
    std::mt19937 random(7);
    const char* stems[] = {"smith", "mcdonald", "van berg", "o'brien", "jones"};
    auto variant = [&](const char* stem) {
        std::string s(stem);
        for (char& c : s) {
            if (c >= 'a' && c <= 'z' && random() % 2) c = static_cast<char>(c - 32);
        }
        return s;
    };
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back(variant(stems[random() % 5]));
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) lines.push_back(i % 7 == 0 ? "" : variant(stems[random() % 5]));

    NameTable table = makeTable(names);
    NameTable reference = makeTable(names);
    const auto n = static_cast<std::int32_t>(names.size());
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        NameEntry key;
        key.name = paddedName(line);
        const std::int32_t i = reference.findName(cb, key, 1, n);
        if (i < 1) continue;
        NameEntry e = entry(reference, i);
        e.name = key.name;
        reference.put(i, e);
    }
    applyDictionary(Dictionary(lines), table);
    EXPECT_EQ(namesOf(table), namesOf(reference));
}

TEST_F(PipelineTest, DictionaryFileReadWithCrLfAndLfLines) {
    dir.write("tolmir.dct", std::string("MacDonald\r\n\r\nvan Berg\nO'Brien"));
    DataDirectory data(systemFileSystem(), dir.path());
    Dictionary dictionary;
    ASSERT_TRUE(Dictionary::read(data, &dictionary));
    NameTable table = makeTable({"Macdonald", "Van Berg", "O'brien", "Smith"});
    applyDictionary(dictionary, table);
    EXPECT_EQ(namesOf(table), padded({"MacDonald", "van Berg", "O'Brien", "Smith"}));
}

// MÜLLER and BÄCKER as typed in capitals, the dictionary's Müller and bäcker: with
// accents the accented capitals match their small letters, without them only A to Z.
TEST_F(PipelineTest, DictionaryMatchesAccentedCapitalsWithAccentsOnly) {
    const std::vector<std::string> lines = {"M\x81ller",
                                            "b\x84"
                                            "cker",
                                            "Garc\xa1"
                                            "a"};
    const std::vector<std::string> names = {"M\x9aLLER",
                                            "B\x8e"
                                            "CKER",
                                            "GARC\xa1"
                                            "A",
                                            "Garc\xa0"
                                            "a"};
    NameTable plain = makeTable(names);
    applyDictionary(Dictionary(lines), plain);
    EXPECT_EQ(namesOf(plain), padded({"M\x9aLLER",
                                      "B\x8e"
                                      "CKER",
                                      "Garc\xa1"
                                      "a",
                                      "Garc\xa0"
                                      "a"}));

    NameTable accented = makeTable(names);
    const Dictionary dictionary(lines, CaseLetters::withAccents);
    ASSERT_NE(dictionary.spellingFor(paddedName("M\x9aLLER")), nullptr);
    EXPECT_EQ(*dictionary.spellingFor(paddedName("M\x9aLLER")), paddedName("M\x81ller"));
    applyDictionary(dictionary, accented);
    // í has no capital in the code page: GARCíA is García's only by A to Z; á is no í.
    EXPECT_EQ(namesOf(accented), padded({"M\x81ller",
                                         "b\x84"
                                         "cker",
                                         "Garc\xa1"
                                         "a",
                                         "Garc\xa0"
                                         "a"}));
}

TEST_F(PipelineTest, MissingDictionaryChangesNothing) {
    DataDirectory data(systemFileSystem(), dir.path());
    Dictionary dictionary(std::vector<std::string>{"Old"});
    ASSERT_TRUE(Dictionary::read(data, &dictionary));
    EXPECT_TRUE(dictionary.empty());
}

TEST_F(PipelineTest, UnreadableDictionaryNamesTheFile) {
    dir.write("TOLMIR.DCT", std::string("Smith\r\n"));
    testing::FaultFileSystem fs(systemFileSystem());
    fs.failAt(1, EIO, true);
    DataDirectory data(fs, dir.path());
    Dictionary dictionary;
    Status s = Dictionary::read(data, &dictionary);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("TOLMIR.DCT"), std::string::npos) << s.message();
}

struct AppendCase {
    const char* what;
    const char* existing;  // nullptr: no file
    const char* spelling;
    const char* expected;
};

class AppendTest : public PipelineTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendTest, AppendsOneCrLfLine) {
    const AppendCase& c = GetParam();
    if (c.existing != nullptr) dir.write("TOLMIR.DCT", std::string(c.existing));
    DataDirectory data(systemFileSystem(), dir.path());
    ASSERT_TRUE(appendToDictionary(data, c.spelling));
    EXPECT_EQ(dir.read("TOLMIR.DCT"), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendTest,
    ::testing::Values(
        AppendCase{"created when missing", nullptr, "MacDonald", "MacDonald\r\n"},
        AppendCase{"trailing blanks removed", nullptr, "van Berg        ", "van Berg\r\n"},
        AppendCase{"appended after the last line", "Smith\r\n", "MacDonald",
                   "Smith\r\nMacDonald\r\n"},
        AppendCase{"a last line without its end is ended first", "Smith", "MacDonald",
                   "Smith\r\nMacDonald\r\n"},
        AppendCase{"an LF file keeps its lines", "Smith\n", "Jones", "Smith\nJones\r\n"}));

TEST_F(PipelineTest, AppendGoesToTheFileFoundWithoutRegardToCase) {
    dir.write("tolmir.dct", std::string("Smith\r\n"));
    DataDirectory data(systemFileSystem(), dir.path());
    ASSERT_TRUE(appendToDictionary(data, "MacDonald"));
    EXPECT_EQ(dir.read("tolmir.dct"), "Smith\r\nMacDonald\r\n");
    if (testing::namesAreCaseSensitive) {
        EXPECT_FALSE(dir.exists("TOLMIR.DCT"));
    }
}

#if !defined(_WIN32)
// The dictionary and the change list, when tolmir makes them, are no wider than the
// private database beside them, whatever the umask; an existing dictionary keeps its own.
TEST_F(PipelineTest, OwnFilesAreMadeNoWiderThanTheDatabase) {
    const mode_t mask = ::umask(0);
    dir.write("NAME2.DAT", std::string(20, ' '));
    ASSERT_EQ(::chmod(dir.file("NAME2.DAT").c_str(), 0600), 0);
    DataDirectory data(systemFileSystem(), dir.path());
    ASSERT_TRUE(appendToDictionary(data, "Smith"));
    ChangeList changes;
    ASSERT_TRUE(openChangeList(data, &changes));
    ASSERT_TRUE(changes.close());
    ASSERT_EQ(::chmod(dir.file("TOLMIR.DCT").c_str(), 0640), 0);
    ASSERT_TRUE(appendToDictionary(data, "Jones"));
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("CHANGES.LST").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.file("TOLMIR.DCT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.read("TOLMIR.DCT"), "Smith\r\nJones\r\n");
}
#endif

// A run keeps the path its first line went to: later lines neither list the directory
// again nor go anywhere else, and a line that fails leaves no path kept.
TEST_F(PipelineTest, AppendKeepsThePathItFound) {
    dir.write("tolmir.dct", std::string("Smith\r\n"));
    DataDirectory data(systemFileSystem(), dir.path());
    std::string kept;
    ASSERT_TRUE(appendToDictionary(data, "Jones", &kept));
    EXPECT_EQ(kept, data.pathOf(dictionaryName));

    testing::FaultFileSystem looked(systemFileSystem());
    ASSERT_TRUE(appendToDictionary(DataDirectory(looked, dir.path()), "Brown"));
    testing::FaultFileSystem known(systemFileSystem());
    ASSERT_TRUE(appendToDictionary(DataDirectory(known, dir.path()), "Green", &kept));
    EXPECT_LT(known.operationCount(), looked.operationCount());
    EXPECT_EQ(dir.read("tolmir.dct"), "Smith\r\nJones\r\nBrown\r\nGreen\r\n");

    testing::FaultFileSystem failing(systemFileSystem());
    failing.failAt(looked.operationCount());
    std::string none;
    EXPECT_FALSE(appendToDictionary(DataDirectory(failing, dir.path()), "White", &none));
    EXPECT_EQ(none, "");
}

// A run's held spellings go in one write: the file ends as their appends one by one leave
// it, in as many file operations as one append takes, and a failure at any of them names
// the file and leaves it as it was or with every line.
TEST_F(PipelineTest, SpellingsAppendedTogetherAsOneByOne) {
    const std::vector<std::string> spellings = {"MacDonald", "van Berg        ", "Jones"};
    for (const char* existing : {static_cast<const char*>(nullptr), "Smith", "Smith\r\n"}) {
        const auto reset = [&] {
            std::filesystem::remove(dir.file("TOLMIR.DCT"));
            if (existing != nullptr) dir.write("TOLMIR.DCT", std::string(existing));
        };
        const std::string before = existing != nullptr ? existing : "";
        reset();
        DataDirectory data(systemFileSystem(), dir.path());
        for (const std::string& spelling : spellings)
            ASSERT_TRUE(appendToDictionary(data, spelling));
        const std::string oneByOne = dir.read("TOLMIR.DCT");

        reset();
        testing::FaultFileSystem single(systemFileSystem());
        ASSERT_TRUE(appendToDictionary(DataDirectory(single, dir.path()), spellings[0]));
        reset();
        testing::FaultFileSystem together(systemFileSystem());
        ASSERT_TRUE(appendToDictionary(DataDirectory(together, dir.path()), spellings));
        EXPECT_EQ(dir.read("TOLMIR.DCT"), oneByOne) << before;
        EXPECT_EQ(together.operationCount(), single.operationCount()) << before;

        for (long k = 1; k <= together.operationCount(); ++k) {
            reset();
            testing::FaultFileSystem failing(systemFileSystem());
            failing.failAt(k);
            Status s = appendToDictionary(DataDirectory(failing, dir.path()), spellings);
            const std::string after = dir.exists("TOLMIR.DCT") ? dir.read("TOLMIR.DCT") : "";
            if (s) {
                EXPECT_EQ(after, oneByOne) << k;
                continue;
            }
            EXPECT_NE(s.message().find("TOLMIR.DCT"), std::string::npos) << s.message();
            EXPECT_TRUE(after == before || after == oneByOne) << k << ": " << after;
        }
    }
}

TEST_F(PipelineTest, AppendFailureIsReported) {
    testing::FaultFileSystem fs(systemFileSystem());
    DataDirectory data(fs, dir.path());
    ASSERT_TRUE(appendToDictionary(data, "Smith"));
    const long operations = fs.operationCount();
    for (long k = 1; k <= operations; ++k) {
        testing::FaultFileSystem failing(systemFileSystem());
        failing.failAt(k);
        DataDirectory faulty(failing, dir.path());
        Status s = appendToDictionary(faulty, "Jones");
        if (s) continue;  // a directory listing that fails still finds the file by its name
        EXPECT_NE(s.message().find("TOLMIR.DCT"), std::string::npos) << s.message();
    }
}

}  // namespace
}  // namespace tolmir
