// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scoped temporary directory for tests: made fresh, removed with everything in it at
// the end. Its path ends in "/", as the data directory's always does. The helpers set up
// and inspect files directly, outside the file layer, so that what a test prepares does
// not depend on the code under test.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolmir::testing {

// False where the file system finds a name without regard to its case (Windows): there two
// spellings of one name are one file.
#if defined(_WIN32)
inline constexpr bool namesAreCaseSensitive = false;
#else
inline constexpr bool namesAreCaseSensitive = true;
#endif

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The full path of a name inside the directory.
    std::string file(std::string_view name) const { return path_ + std::string(name); }

    void write(std::string_view name, std::string_view bytes) const;
    void write(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
    // The whole content; empty when the file is missing.
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;
    // Makes a subdirectory; the answer is its path, ending in "/".
    std::string makeDirectory(std::string_view name) const;
    // Every name in the directory, sorted.
    std::vector<std::string> names() const;

  private:
    std::string path_;
};

}  // namespace tolmir::testing
