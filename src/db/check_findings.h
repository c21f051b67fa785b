// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the parts of the database check share: the collector of findings and reading a
// stretch of a file exactly.

#include <cstdint>
#include <memory>
#include <string>

#include "db/database_check.h"
#include "util/file_system.h"

namespace tolmir::check {

class Findings {
  public:
    explicit Findings(CheckReport* report) : report_(report) {}
    void problem(std::string text) { add(CheckFinding::Kind::problem, std::move(text)); }
    void warning(std::string text) { add(CheckFinding::Kind::warning, std::move(text)); }

  private:
    void add(CheckFinding::Kind kind, std::string text) {
        (kind == CheckFinding::Kind::problem ? report_->problemCount : report_->warningCount)++;
        if (report_->findings.size() < maxListedFindings)
            report_->findings.push_back({kind, std::move(text)});
    }
    CheckReport* report_;
};

// Reads exactly n bytes at offset; a file that ends sooner is an error.
Status readExactly(File& file, std::uint64_t offset, void* buffer, std::size_t n);

// Opens a database file and reads the count in its header into *count. A file too short
// for its header or a negative count is a finding: *count is then -1 and the file closed
// again. Otherwise *file is open and *size its length.
Status openCounted(FileSystem& fs, const std::string& path, const std::string& label,
                   Findings& findings, std::unique_ptr<File>* file, std::uint64_t* size,
                   long* count);

// Bytes of a name as a finding shows them: printable ones as they are, others as \xNN.
std::string shownBytes(const unsigned char* bytes, std::size_t n);

}  // namespace tolmir::check
