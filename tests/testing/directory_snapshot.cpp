// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/directory_snapshot.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tolmir::testing {

std::map<std::string, std::string> snapshotDirectory(const std::string& directory) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> picture;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(directory, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::string key = fs::relative(it->path(), directory).string();
        if (it->is_directory()) {
            picture[key + "/"] = "";
            continue;
        }
        // A FIFO or a device is not opened: that could wait for a writer for ever.
        if (it->is_fifo() || it->is_socket() || it->is_block_file() || it->is_character_file()) {
            picture[key] = "<not a file>";
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        picture[key] = in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<unreadable>";
    }
    return picture;
}

}  // namespace tolmir::testing
