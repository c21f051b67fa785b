// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process's locale for a scope, as the program sets it from the environment: a test of
// text that crosses between the locale's encoding and code page 437.

#include <clocale>
#include <string>

namespace tolmir::testing {

class ScopedLocale {
  public:
    explicit ScopedLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
        std::setlocale(LC_ALL, name);
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

  private:
    std::string saved_;
};

}  // namespace tolmir::testing
