// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real tolmir-gen and looks at the bytes it wrote.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/database_check.h"
#include "db/layout.h"
#include "util/file_system.h"

namespace tolmir {
namespace {

class GenTempDir {
  public:
    GenTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolmir-gen-XXXXXX");
        path_ = mkdtemp(pattern.data()) ? pattern + "/" : "";
    }
    ~GenTempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The exit status of tolmir-gen run with `args`.
int runGen(const std::string& args) {
    std::string command = std::string(TOLMIR_GEN_BINARY) + " " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned at16(const std::string& bytes, std::size_t offset) {
    return static_cast<unsigned char>(bytes[offset]) |
           (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::vector<std::string> crlfLines(const std::string& text, bool* allCrlf) {
    std::vector<std::string> lines;
    *allCrlf = text.empty() || text.back() == '\n';
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end == start || text[end - 1] != '\r') *allCrlf = false;
        lines.push_back(text.substr(start, end > start ? end - start - 1 : 0));
        start = end + 1;
    }
    return lines;
}

CheckReport checkDirectory(const std::string& dir) {
    CheckReport report;
    Status s = checkDatabase(systemFileSystem(), dir, &report);
    EXPECT_TRUE(s.isOk()) << s.message();
    return report;
}

const char* const databaseFiles[] = {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"};

TEST(GeneratorTest, SameSeedGivesTheSameBytesAndAnotherSeedOthers) {
    GenTempDir a, b, c;
    const std::string options =
        "--names 500 --individuals 3000 --marriages 900 --prefix-list 30 --dictionary 200 ";
    ASSERT_EQ(runGen("--seed 7 " + options + "--edits " + a.path() + "EDITS 40 " + a.path()), 0);
    ASSERT_EQ(runGen("--seed 7 " + options + "--edits " + b.path() + "EDITS 40 " + b.path()), 0);
    ASSERT_EQ(runGen("--seed 8 " + options + "--edits " + c.path() + "EDITS 40 " + c.path()), 0);
    for (const char* name :
         {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT", "TOLMIR.PFX", "TOLMIR.DCT", "EDITS"}) {
        std::string first = readBytes(a.path() + name);
        ASSERT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, readBytes(b.path() + name)) << name;
    }
    for (const char* name : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT", "TOLMIR.DCT", "EDITS"})
        EXPECT_NE(readBytes(a.path() + name), readBytes(c.path() + name)) << name;
}

TEST(GeneratorTest, AskingForTextFilesLeavesTheDatabaseAsItWas) {
    GenTempDir plain, extras;
    ASSERT_EQ(runGen("--names 300 " + plain.path()), 0);
    ASSERT_EQ(runGen("--names 300 --dictionary 500 --prefix-list " + extras.path()), 0);
    for (const char* name : databaseFiles)
        EXPECT_EQ(readBytes(plain.path() + name), readBytes(extras.path() + name)) << name;
}

struct Size {
    long names;
    long individuals;
    long marriages;
};

class GeneratorSizeTest : public ::testing::TestWithParam<Size> {};

TEST_P(GeneratorSizeTest, FilesHoldTheirCountsAndAreSound) {
    const Size size = GetParam();
    GenTempDir dir;
    ASSERT_EQ(runGen("--names " + std::to_string(size.names) + " --individuals " +
                     std::to_string(size.individuals) + " --marriages " +
                     std::to_string(size.marriages) + " " + dir.path()),
              0);
    const long counts[] = {size.names, size.individuals, size.marriages};
    const std::size_t recordSizes[] = {layout::nameRecordSize, layout::individualRecordSize,
                                       layout::marriageRecordSize};
    for (int i = 0; i < 3; ++i) {
        std::string bytes = readBytes(dir.path() + databaseFiles[i]);
        EXPECT_EQ(bytes.size(), (static_cast<std::size_t>(counts[i]) + 1) * recordSizes[i])
            << databaseFiles[i];
        std::string count = " " + std::to_string(counts[i]);
        count.resize(10, ' ');
        EXPECT_EQ(bytes.substr(0, 21), count + " 0         ") << databaseFiles[i];
    }
    std::string names = readBytes(dir.path() + "NAME2.DAT");
    EXPECT_EQ(upper(names.substr(23, 5)), std::string("NAME\0", 5));
    CheckReport report = checkDirectory(dir.path());
    EXPECT_TRUE(report.sound) << formatCheckReport(report);
    EXPECT_EQ(report.warningCount, 0) << formatCheckReport(report);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GeneratorSizeTest,
                         ::testing::Values(Size{1, 0, 0}, Size{1, 20, 5}, Size{2, 10, 3},
                                           Size{300, 2000, 600}, Size{65535, 40000, 12000}),
                         [](const auto& sizeInfo) {
                             return std::to_string(sizeInfo.param.names) + "Names" +
                                    std::to_string(sizeInfo.param.individuals) + "Individuals";
                         });

// A medium database that shows the name problems users bring.
class GeneratedDatabaseTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new GenTempDir;
        ASSERT_EQ(
            runGen("--seed 3 --names 4000 --individuals 30000 --marriages 9000 " + dir_->path()),
            0);
        names_ = new std::vector<std::string>;
        std::string bytes = readBytes(dir_->path() + "NAME2.DAT");
        for (std::size_t off = 21; off + 21 <= bytes.size(); off += 21)
            names_->push_back(bytes.substr(off + 2, 17));
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete names_;
    }
    static std::string text(const std::string& field) { return field.substr(0, field.find('\0')); }
    static bool anyName(bool (*test)(const std::string& field)) {
        for (const std::string& field : *names_)
            if (test(field)) return true;
        return false;
    }

    static GenTempDir* dir_;
    static std::vector<std::string>* names_;
};
GenTempDir* GeneratedDatabaseTest::dir_ = nullptr;
std::vector<std::string>* GeneratedDatabaseTest::names_ = nullptr;

bool hasLower(const std::string& s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

TEST_F(GeneratedDatabaseTest, NamesShowTheUsualSurnameProblems) {
    struct Problem {
        const char* what;
        bool (*test)(const std::string& field);
    };
    const Problem problems[] = {
        {"all capitals",
         [](const std::string& f) { return text(f).size() > 3 && !hasLower(text(f)); }},
        {"all small",
         [](const std::string& f) {
             return upper(text(f)) != text(f) &&
                    text(f).find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
         }},
        {"particle", [](const std::string& f) { return upper(text(f)).rfind("VAN DER ", 0) == 0; }},
        {"de la", [](const std::string& f) { return upper(text(f)).rfind("DE LA ", 0) == 0; }},
        {"Mc", [](const std::string& f) { return upper(text(f)).rfind("MC", 0) == 0; }},
        {"Mac", [](const std::string& f) { return upper(text(f)).rfind("MAC", 0) == 0; }},
        {"hyphen", [](const std::string& f) { return text(f).find('-') != std::string::npos; }},
        {"apostrophe", [](const std::string& f) { return upper(text(f)).rfind("O'", 0) == 0; }},
        {"of",
         [](const std::string& f) { return upper(text(f)).find(" OF ") != std::string::npos; }},
        {"two letters", [](const std::string& f) { return text(f).size() == 2; }},
        {"16 characters", [](const std::string& f) { return text(f).size() == 16; }},
        {"17 characters, no 0",
         [](const std::string& f) { return f.find('\0') == std::string::npos; }},
        {"bytes after the 0",
         [](const std::string& f) {
             std::size_t zero = f.find('\0');
             return zero != std::string::npos &&
                    f.find_first_not_of('\0', zero) != std::string::npos;
         }},
        {"code page 437 letter",
         [](const std::string& f) {
             for (char c : text(f))
                 if (static_cast<unsigned char>(c) >= 0x80) return true;
             return false;
         }},
        {"separator",
         [](const std::string& f) { return text(f).find_first_of("(/.,[") != std::string::npos; }},
    };
    for (const Problem& p : problems) EXPECT_TRUE(anyName(p.test)) << p.what;
}

TEST_F(GeneratedDatabaseTest, SomeNamesDifferOnlyInCapitals) {
    std::map<std::string, std::set<std::string>> spellings;
    for (const std::string& field : *names_) spellings[upper(text(field))].insert(text(field));
    int caseOnly = 0;
    for (const auto& [key, set] : spellings) caseOnly += set.size() > 1;
    EXPECT_GT(caseOnly, 10);
}

TEST_F(GeneratedDatabaseTest, RecordsHoldMarksValueGroupsAndEmptyFields) {
    std::string individuals = readBytes(dir_->path() + "INDIV2.DAT");
    std::size_t marked = 0, group4 = 0, group3 = 0, otherGroup = 0, empty = 0, lowerD = 0;
    for (std::size_t off = 92; off + 92 <= individuals.size(); off += 92) {
        std::string r = individuals.substr(off, 92);
        marked += r[layout::individualMarkOffset] == 'D';
        lowerD += r[layout::individualMarkOffset] == 'd';
        group4 += r.substr(11, 4) == std::string("\0\0\0\2", 4);
        group3 += r.substr(59, 3) == std::string("\0\0\2", 3);
        otherGroup += r.substr(11, 4) == std::string("\2\0\0\0", 4);
        empty += at16(r, 2) == 0;
    }
    EXPECT_GT(marked, 100u);
    EXPECT_GT(lowerD, 10u);
    EXPECT_GT(group4, 100u);
    EXPECT_GT(group3, 100u);
    EXPECT_GT(otherGroup, 10u);
    EXPECT_GT(empty, 1000u);
    std::string marriages = readBytes(dir_->path() + "MARR2.DAT");
    std::size_t marriageMarks = 0;
    for (std::size_t off = 28; off + 28 <= marriages.size(); off += 28)
        marriageMarks += marriages[off + layout::marriageMarkOffset] == 'D';
    EXPECT_GT(marriageMarks, 20u);
}

// Name numbers used by counted fields (records not marked "D").
std::vector<unsigned> usage(const std::string& dir, std::size_t nameCount, unsigned* above) {
    std::vector<unsigned> counts(nameCount + 1, 0);
    *above = 0;
    struct Shape {
        const char* file;
        std::size_t size, mark;
        const std::size_t* fields;
        std::size_t n;
    };
    const Shape shapes[] = {
        {"INDIV2.DAT", 92, layout::individualMarkOffset, layout::individualNameFields, 24},
        {"MARR2.DAT", 28, layout::marriageMarkOffset, layout::marriageNameFields, 5}};
    for (const Shape& shape : shapes) {
        std::string bytes = readBytes(dir + shape.file);
        for (std::size_t off = shape.size; off + shape.size <= bytes.size(); off += shape.size) {
            if (bytes[off + shape.mark] == 'D') continue;
            for (std::size_t f = 0; f < shape.n; ++f) {
                unsigned v = at16(bytes, off + shape.fields[f]);
                if (v > nameCount)
                    ++*above;
                else
                    ++counts[v];
            }
        }
    }
    return counts;
}

TEST(GeneratorTest, EveryNameButTheRootIsUsedUnlessAskedOtherwise) {
    GenTempDir all, some;
    ASSERT_EQ(runGen("--names 800 --individuals 2000 --marriages 500 " + all.path()), 0);
    ASSERT_EQ(runGen("--names 800 --individuals 2000 --marriages 500 --zero-count " + some.path()),
              0);
    unsigned above = 0;
    std::vector<unsigned> counts = usage(all.path(), 800, &above);
    EXPECT_EQ(counts[1], 0u);
    for (std::size_t k = 2; k <= 800; ++k) EXPECT_GT(counts[k], 0u) << "name " << k;
    counts = usage(some.path(), 800, &above);
    std::size_t unused = 0;
    for (std::size_t k = 2; k <= 800; ++k) unused += counts[k] == 0;
    EXPECT_GT(unused, 50u);
    EXPECT_LT(unused, 200u);
    EXPECT_EQ(above, 0u);
}

// The demo's names: every name that is one plain word (not a Mc or Mac name, which the
// generator makes of stems of its own) is a surname of tools/gen/surnames.txt, in some
// capitals; without the option invented ones appear.
TEST(GeneratorTest, RealSurnamesAreTakenFromTheListOnly) {
    std::set<std::string> listed;
    std::istringstream list(readBytes(TOLMIR_SOURCE_DIR "/tools/gen/surnames.txt"));
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') listed.insert(upper(line));
    ASSERT_GT(listed.size(), 300u);
    auto plainWordsNotListed = [&](const std::string& options, int* plainWords) {
        GenTempDir dir;
        EXPECT_EQ(runGen("--seed 5 --names 1500 --individuals 4000 --marriages 900 " + options +
                         dir.path()),
                  0);
        std::string bytes = readBytes(dir.path() + "NAME2.DAT");
        std::vector<std::string> strays;
        *plainWords = 0;
        for (std::size_t off = 2 * 21; off + 21 <= bytes.size(); off += 21) {
            std::string name = upper(bytes.substr(off + 2, 17));
            name = name.substr(0, name.find('\0'));
            if (name.size() < 3 || name.size() > 15 || name.rfind("MC", 0) == 0 ||
                name.rfind("MAC", 0) == 0 ||
                name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
                continue;
            ++*plainWords;
            if (!listed.count(name)) strays.push_back(name);
        }
        return strays;
    };
    int plainWords = 0;
    std::vector<std::string> strays = plainWordsNotListed("--real-surnames ", &plainWords);
    EXPECT_GT(plainWords, 500);
    EXPECT_TRUE(strays.empty()) << strays.size() << " names not in the list, the first "
                                << strays.front();
    EXPECT_FALSE(plainWordsNotListed("", &plainWords).empty());
}

TEST(GeneratorTest, AboveCountMakesTheCheckFail) {
    GenTempDir dir;
    ASSERT_EQ(runGen("--names 100 --individuals 3000 --above-count " + dir.path()), 0);
    unsigned above = 0;
    usage(dir.path(), 100, &above);
    EXPECT_GT(above, 0u);
    CheckReport report = checkDirectory(dir.path());
    EXPECT_FALSE(report.sound);
    EXPECT_NE(formatCheckReport(report).find("above the name count 100"), std::string::npos);
}

TEST(GeneratorTest, LowercaseNamesAreFoundByTheCheck) {
    GenTempDir dir;
    ASSERT_EQ(runGen("--names 50 --lowercase-names --prefix-list --dictionary " + dir.path()), 0);
    for (const char* name : {"name2.dat", "indiv2.dat", "marr2.dat", "tolmir.pfx", "tolmir.dct"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "NAME2.DAT"));
    EXPECT_TRUE(checkDirectory(dir.path()).sound);
}

TEST(GeneratorTest, PrefixListAndDictionaryHoldTheirLinesInCrLf) {
    struct Case {
        std::string flags;
        const char* file;
        std::size_t lines;
    };
    const Case cases[] = {{"--prefix-list", "TOLMIR.PFX", 20},
                          {"--prefix-list 60", "TOLMIR.PFX", 60},
                          {"--dictionary", "TOLMIR.DCT", 100},
                          {"--dictionary 5000", "TOLMIR.DCT", 5000}};
    for (const Case& c : cases) {
        GenTempDir dir;
        ASSERT_EQ(runGen("--names 2000 " + c.flags + " " + dir.path()), 0) << c.flags;
        bool crlf = false;
        std::vector<std::string> lines = crlfLines(readBytes(dir.path() + c.file), &crlf);
        EXPECT_TRUE(crlf) << c.flags;
        EXPECT_EQ(lines.size(), c.lines) << c.flags;
    }
    GenTempDir dir;
    ASSERT_EQ(runGen("--prefix-list 30 " + dir.path()), 0);
    bool crlf = false;
    std::vector<std::string> lines = crlfLines(readBytes(dir.path() + "TOLMIR.PFX"), &crlf);
    EXPECT_EQ(lines[0], "van");
    EXPECT_EQ(lines[1], "van der");
}

// The edits are checked against the rules the editor applies: the root is never touched,
// a marked name is never marked again nor used as a replacement, and every NAME exists.
TEST(GeneratorTest, EditsFollowTheEditorsRules) {
    GenTempDir dir;
    std::string edits = dir.path() + "edits.txt";
    ASSERT_EQ(runGen("--seed 11 --names 600 --individuals 4000 --zero-count --edits " + edits +
                     " 300 " + dir.path()),
              0);
    std::string bytes = readBytes(dir.path() + "NAME2.DAT");
    std::set<std::string> keys;
    auto keyOf = [](std::string text) {
        text = text.substr(0, 16);
        text.resize(16, ' ');
        return upper(text);
    };
    for (std::size_t off = 21; off + 21 <= bytes.size(); off += 21) {
        std::string field = bytes.substr(off + 2, 17);
        keys.insert(keyOf(field.substr(0, field.find('\0'))));
    }
    std::istringstream in(readBytes(edits));
    std::string line;
    std::set<std::string> marked;
    std::size_t actions = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        ++actions;
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, '\t');) fields.push_back(part);
        ASSERT_GE(fields.size(), 2u) << line;
        std::string subject = keyOf(fields[1]);
        EXPECT_NE(subject, keyOf("NAME")) << line;
        EXPECT_TRUE(keys.count(subject)) << line;
        EXPECT_FALSE(marked.count(subject)) << line;
        if (fields[0] == "delete") {
            ASSERT_EQ(fields.size(), 2u) << line;
            marked.insert(subject);
            continue;
        }
        ASSERT_EQ(fields[0], "edit") << line;
        ASSERT_EQ(fields.size(), 3u) << line;
        std::string target = keyOf(fields[2]);
        EXPECT_FALSE(fields[2].empty());
        EXPECT_NE(target, keyOf("NAME")) << line;
        if (target == subject) continue;  // only the capitals change
        if (keys.count(target)) {
            EXPECT_FALSE(marked.count(target)) << line;
            marked.insert(subject);
        } else {  // respelled in place
            keys.erase(subject);
            keys.insert(target);
        }
    }
    EXPECT_EQ(actions, 300u);
}

TEST(GeneratorTest, RefusesBadUsage) {
    GenTempDir dir;
    EXPECT_EQ(runGen("--help"), 0);
    EXPECT_EQ(runGen(""), 2);
    EXPECT_EQ(runGen("--names 0 " + dir.path()), 2);
    EXPECT_EQ(runGen("--names 65536 " + dir.path()), 2);
    EXPECT_EQ(runGen("--names many " + dir.path()), 2);
    EXPECT_EQ(runGen("--frobnicate " + dir.path()), 2);
    EXPECT_EQ(runGen(dir.path() + "absent"), 1);
    EXPECT_EQ(runGen("--names 1 --edits " + dir.path() + "E 5 " + dir.path()), 1);
}

}  // namespace
}  // namespace tolmir
