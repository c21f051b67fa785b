// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The change report (TOLMIR.RPT): one section for every run that replaced the database,
// appended with the database's own rotation, so that the file always tells what was done
// to the database that is there. UTF-8 text, LF line ends; docs/file-formats.md gives
// the format. Names are held here in code page 437, as the database spells them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolmir {

// Names held one after the other in one buffer. The unused names of a run are most of the
// table when few records use it (about 55,000 of 65,535 with 10,000 individuals): a string
// apiece took 2 MB there, and the report is copied once more before it is written.
class PackedNames {
  public:
    void push_back(std::string_view name) {
        bytes_.append(name);
        ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    }
    std::size_t size() const { return ends_.size(); }
    std::size_t bytes() const { return bytes_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }

  private:
    std::string bytes_;
    std::vector<std::uint32_t> ends_;  // where each name ends in bytes_
};

struct ChangeReport {
    enum class Kind { run, restore };
    Kind kind = Kind::run;
    int generation = 0;  // of a restore: the generation brought back, 0 for the .OLD set
    std::int64_t calendarSeconds = 0;  // when the run replaced the database
    std::string version;
    std::string directory;           // where the database was read
    std::string target;              // where it was written, when elsewhere (--output)
    std::vector<std::string> rules;  // the spelling rules in force, by their names

    // The name fields of ordinary records that named a name, per file.
    struct Fields {
        std::int64_t individual = 0;
        std::int64_t marriage = 0;
    };
    struct Merge {
        std::string from, to;
        Fields moved;
    };
    struct Respelling {
        std::string from, to;
        bool learnt = false;  // appended to TOLMIR.DCT, so later runs spell it so too
    };
    struct Deletion {
        std::string name;
        Fields cleared;
    };
    std::vector<Merge> merges;
    std::vector<Respelling> respellings;
    std::vector<Deletion> deletions;
    PackedNames dropped;    // unused names, not deleted by the user
    std::string rootAdded;  // the root name the rebuild added, if any
    std::int32_t namesBefore = 0, namesAfter = 0;
    std::vector<std::string> filesWritten;  // plain names, in the target directory
};

// A directory as the report names it: made absolute, so that the log still says where
// the database was when it is read elsewhere.
std::string reportedDirectory(const std::string& directory);

// The section: a heading line, the lines of the run, a blank line.
std::string reportSection(const ChangeReport& report);

// The counts in one line, as --apply shows them: "3 changes applied (1 merge, 1
// respelling, 1 deletion), 2 unused names dropped, 146 names written".
std::string reportCounts(const ChangeReport& report);

// "1 change", "2 changes": a count and its noun, the plural made with `plural`.
std::string counted(std::int64_t count, const char* singular, const char* plural);

}  // namespace tolmir
