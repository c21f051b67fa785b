#pragma once
// What the parts of the database check share: the collector of findings and reading a
// stretch of a file exactly.

#include <cstdint>
#include <string>

#include "db/database_check.h"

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

// Bytes of a name as a finding shows them: printable ones as they are, others as \xNN.
std::string shownBytes(const unsigned char* bytes, std::size_t n);

}  // namespace tolmir::check
