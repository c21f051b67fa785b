// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace tolmir::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
#if defined(_WIN32)
    // No mkdtemp there: a random name that nobody else has made yet.
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        fs::path candidate =
            fs::temp_directory_path() / ("tolmir-test-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.generic_string() + "/";
            return;
        }
        if (attempt == 100) throw std::runtime_error("cannot make a temporary directory");
    }
#else
    std::string pattern = (fs::temp_directory_path() / "tolmir-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern + "/";
#endif
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only files and directories behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file(name));
}

void TempDir::write(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
    write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempDir::read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(std::string_view name) const {
    std::error_code ignored;
    return fs::exists(file(name), ignored);
}

std::string TempDir::makeDirectory(std::string_view name) const {
    fs::create_directories(file(name));
    return file(name) + "/";
}

std::vector<std::string> TempDir::names() const {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(path_))
        result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace tolmir::testing
